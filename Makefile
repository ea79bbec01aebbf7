# make run: install what is missing, build, start the shell on the sample disc.
# make test: install what is missing, build, run every test; then build with
#   AddressSanitizer and UndefinedBehaviorSanitizer and run every test again;
#   then replay each fuzz target's corpus.
# make fuzz-smoke: a bounded run (FUZZ_SMOKE_SECONDS each) of every fuzz target.
# make fuzz: a long run (FUZZ_SECONDS each) that keeps new inputs in the corpus.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SMOKE_SECONDS ?= 60
FUZZ_SECONDS ?= 600

.PHONY: all deps build run test sanitize-build sanitize-test fuzz-build fuzz-test fuzz-smoke fuzz clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/windows/Autorun sample-disc

test: build sanitize-build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize-test fuzz-test

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDISCSHELL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

sanitize-test:
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDISCSHELL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-test:
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) --keep

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
