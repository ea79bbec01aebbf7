# make run:   install what it needs (scripts/packages-run.txt), build the
#             program and its web-engine module, start it on the sample disc.
# make test:  install what the tests add (packages-test.txt), build
#             everything, run the whole suite once (logic, display and
#             end-to-end tests; the Wayland road is make check's).
# make check: what CI adds (packages-package.txt, packages-check.txt): the
#             source format; the display and end-to-end tests again, twice
#             each, on a machine that carries what a desktop has (fonts,
#             xdg-utils, Qt's GTK theme, a file manager), the end-to-end
#             tests under a window manager, the end-to-end road on Wayland; the suite
#             under AddressSanitizer and UndefinedBehaviorSanitizer, the
#             fuzz corpus replay and a short run of every fuzz target; the
#             installed layout and the package. The gate for a change to a
#             reader of disc files.
# make package: the Debian package of the program, build/discshell_*.deb,
#             built from the program, its module and the thumbnailer alone.
# make install-check: the installed layout, desktop entry, metainfo, the
#             handhelds' types (update-mime-database, xdg-mime), the
#             thumbnailer on the sample disc and the .deb checked
#             (desktop-file-validate, appstreamcli, lintian).
# make soak:  the real program through SOAK_ACTIONS (5,000) user actions on
#             a generated disc of 20,000 programs: memory, descriptors and
#             the time per action printed, growth after the warm-up judged
#             (bench/SoakRun.cpp). make check runs a short one (500) in the
#             plain build and one in the sanitizer build.
# make fuzz:  a long run (FUZZ_SECONDS each) that keeps new inputs in the corpus.
# make sample-installers: the sample disc's installers written anew by the
#             tests' installer writer (tests/tools/MakeSampleInstallers.cpp).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SMOKE_SECONDS ?= 60
FUZZ_SECONDS ?= 600
SOAK_ACTIONS ?= 5000
SOAK_SHORT_ACTIONS ?= 500
SOAK = QT_QPA_PLATFORM=xcb tests/with-xvfb.sh
CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps-run deps-test deps-package deps-check configure configure-program program build run \
        test check desktop-test wm-test wayland-test sanitize-build sanitize-test fuzz-build fuzz-test \
        fuzz-smoke fuzz package install-check format-check sample-installers soak soak-short \
        soak-sanitize clean

all: build

# Each command installs the package lists it needs and no more.
deps-run:
	@scripts/install-deps.sh run
deps-test:
	@scripts/install-deps.sh run test
deps-package:
	@scripts/install-deps.sh run package
deps-check:
	@scripts/install-deps.sh run test package check

# Everything, tests and benchmarks included.
configure: deps-test
	$(CONFIGURE) -B $(BUILD) -DDISCSHELL_TESTS=ON

# A build folder made by make run or make package holds the program alone
# (no test packages needed); one that make test made keeps its tests.
configure-program: deps-run
	$(CONFIGURE) -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DDISCSHELL_TESTS=OFF)

# The program and the web-engine module it loads, nothing else.
program: configure-program
	cmake --build $(BUILD) -j $(JOBS) --target Autorun discshell_webengine

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: program
	$(BUILD)/windows/Autorun sample-disc

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE wayland

check: format-check desktop-test wm-test wayland-test sanitize-test soak-short soak-sanitize fuzz-test fuzz-smoke \
       install-check

# The display and end-to-end tests on a machine that also carries what a
# desktop has (packages-check.txt): the fonts of an office suite and more,
# xdg-utils with shared-mime-info, Qt's GTK platform theme and a file
# manager's D-Bus service, each checked first to be active for the machine
# (scripts/check-desktop.sh). The tests' own desktop keeps them all out, so
# nothing changes. Each test runs twice, so that a flaky one shows itself.
desktop-test: deps-check build
	scripts/check-desktop.sh
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L 'display|e2e' -LE wayland --repeat until-fail:2

# The end-to-end tests with a window manager (openbox) on each private X server.
wm-test: deps-check build
	cd $(BUILD) && DISCSHELL_TEST_WM=openbox ctest --output-on-failure -j $(JOBS) -L e2e -LE wayland

# The end-to-end road on a headless Wayland compositor (weston).
wayland-test: deps-check build
	cd $(BUILD) && ctest --output-on-failure -L wayland

# The sources as .clang-format writes them.
format-check: deps-check
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The program, its module and its documentation, packed by CPack: neither
# the tests nor the benchmarks are built for it.
package: configure-program deps-package
	cmake --build $(BUILD) -j $(JOBS) --target Autorun discshell_webengine discshell-thumbnailer discshell_compressed_docs
	cd $(BUILD) && cpack -G DEB

install-check: deps-check build
	JOBS=$(JOBS) scripts/check-install.sh $(BUILD)

sanitize-build: deps-test
	$(CONFIGURE) -B $(SANITIZE_BUILD) -DDISCSHELL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The suite under the sanitizers; the Wayland road runs once, in the plain
# build (wayland-test).
sanitize-test: sanitize-build
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -LE wayland

# Not part of make test: minutes of real clicks.
soak: build
	$(SOAK) $(BUILD)/bench/discshell_soak --actions $(SOAK_ACTIONS)

soak-short: build
	$(SOAK) $(BUILD)/bench/discshell_soak --actions $(SOAK_SHORT_ACTIONS)

# Under the sanitizers: any report, a leak at exit included, fails the run.
# No pages (the web engine's own leaks at exit are not ours) and no memory
# limit (AddressSanitizer keeps freed memory back on purpose).
soak-sanitize: sanitize-build
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(SOAK) $(SANITIZE_BUILD)/bench/discshell_soak --actions $(SOAK_SHORT_ACTIONS) --no-pages --no-memory-limit

fuzz-build: deps-check
	CC=clang CXX=clang++ $(CONFIGURE) -B $(FUZZ_BUILD) -DDISCSHELL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-test: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-smoke: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) --keep

# The generator is built with the tests; MakeSampleInstallersTest fails
# until the disc holds what it writes.
sample-installers: configure
	cmake --build $(BUILD) -j $(JOBS) --target discshell_make_sample_installers
	$(BUILD)/tests/tools/discshell_make_sample_installers sample-disc

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
