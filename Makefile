# make run:   install what is missing, build the program, start it on the sample disc.
# make test:  install what is missing, build everything, run the whole suite
#             (logic, display and end-to-end tests) once.
# make check: what CI adds: the source format, the suite again under AddressSanitizer and
#             UndefinedBehaviorSanitizer, the fuzz corpus replay and a short
#             run of every fuzz target. The gate for a change to a reader of
#             disc files.
# make package: the Debian package of the program, build/discshell_*.deb.
# make install-check: the installed layout, desktop entry, metainfo and the
#             .deb checked (desktop-file-validate, appstreamcli, lintian).
# make fuzz:  a long run (FUZZ_SECONDS each) that keeps new inputs in the corpus.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SMOKE_SECONDS ?= 60
FUZZ_SECONDS ?= 600
CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure program build run test check sanitize-build sanitize-test \
        fuzz-build fuzz-test fuzz-smoke fuzz package install-check format-check clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	$(CONFIGURE) -B $(BUILD)

# The program and the web-engine module it loads, nothing else.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target Autorun discshell_webengine

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: program
	$(BUILD)/windows/Autorun sample-disc

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check: format-check sanitize-test fuzz-test fuzz-smoke install-check

# The sources as .clang-format writes them.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

package: configure
	cmake --build $(BUILD) -j $(JOBS) --target package

install-check: build
	JOBS=$(JOBS) scripts/check-install.sh $(BUILD)

sanitize-build: deps
	$(CONFIGURE) -B $(SANITIZE_BUILD) -DDISCSHELL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

sanitize-test: sanitize-build
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-build: deps
	CC=clang CXX=clang++ $(CONFIGURE) -B $(FUZZ_BUILD) -DDISCSHELL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-test: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) --keep

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
