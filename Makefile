# The two commands of the README: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What a plain configure leaves out: the tests and warnings as errors (and the benchmarks, below).
DEV_FLAGS := -DBUILD_TESTING=ON -DVEMO_WARNINGS_AS_ERRORS=ON

# The other Debian releases that `make test` tests too, each in a fresh minimal root of its own
# (scripts/release-root.sh): Debian 13 and testing, less the machine's own; none inside such a root.
# There it runs RELEASE_TARGET, `make test` itself unless told otherwise (test-core leaves out the
# desktops' end-to-end tests).
OWN_RELEASE := $(shell . /etc/os-release 2>/dev/null && echo $$VERSION_CODENAME)
RELEASES ?= $(if $(VEMO_RELEASE_ROOT),,$(filter-out $(OWN_RELEASE),trixie forky))
RELEASE_TARGET ?= test

.PHONY: run test test-here test-core test-release deps build build-asan test-asan format check-format bench clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(DEV_FLAGS) -DVEMO_BUILD_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run.sh $(BUILD)/app/vemo

test: test-here
	@for release in $(RELEASES); do $(MAKE) --no-print-directory test-release RELEASE=$$release || exit 1; done

# Everything on the machine's own release. The end-to-end tests drive real desktops through injected
# input, which a heavily loaded machine can drop; one that fails is run once more, and its first
# failure stays in the log.
test-here: build check-format
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L e2e --repeat until-pass:2
	$(MAKE) test-asan

# All but the desktops: the in-process tests, the package's check, the sanitizers.
test-core: build check-format
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(BUILD) && ctest --output-on-failure -R '^e2e_package$$'
	$(MAKE) test-asan

# RELEASE_TARGET in a fresh minimal root of one release: RELEASE=bookworm, trixie, forky or sid.
test-release:
	bash scripts/release-root.sh $(RELEASE) $(RELEASE_TARGET)

# The in-process tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEMO_SANITIZE=ON $(DEV_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Leaks fail the run too; tests/lsan.supp names the few inside system libraries.
test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE e2e

bench: build
	bash bench/run.sh $(BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
