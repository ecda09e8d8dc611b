# make run   builds the program and starts it in this terminal on the simulated card
# make test  builds everything and runs every test
# make i386  builds everything for 32-bit x86 in build-i386/ and runs every test there
#            (ARCH=i386 does the same for any target: make deb ARCH=i386)
ARCH  ?=
ifeq ($(ARCH),i386)
BUILD ?= build-i386
CMAKE_ARCH := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i386-linux-gnu.cmake
DEPS_ARCH := --i386
else ifneq ($(ARCH),)
$(error ARCH is i386 or not given (the host's))
endif
BUILD ?= build
JOBS  ?= $(shell nproc)
# The tests wait on processes and terminals much of their time: twice as many as processors
# (up to 16).
TEST_JOBS ?= $(shell n=$$((2 * $(JOBS))); echo $$((n > 16 ? 16 : n)))
# CMake's build type of a new $(BUILD) (Release, Debug, RelWithDebInfo).
TYPE  ?= RelWithDebInfo

.PHONY: all build program run test bench check deps deb clean i386

all: build

deps:
	@scripts/ensure-deps.sh $(DEPS_ARCH)

# Warnings are errors here and in CI (a plain cmake build has them as warnings only). The
# build is configured again when this file changes.
$(BUILD)/CMakeCache.txt: Makefile | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DEPROM_WERROR=ON $(CMAKE_ARCH) >/dev/null

# Everything: the program, its tests and benchmarks.
build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only what the program needs.
program: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target eprom

run: program
	$(BUILD)/eprom $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

check: build
	scripts/check-style.sh $(BUILD)

# A Debian package of the program, its manual page and its completion, in $(BUILD)/.
deb: program
	cd $(BUILD) && cpack -G DEB >/dev/null && ls -1 $(CURDIR)/$(BUILD)/eprom_*.deb

i386:
	$(MAKE) test ARCH=i386

bench: build
	$(BUILD)/eprom_bench

clean:
	rm -rf $(BUILD)
