# make run   builds the program and starts it in this terminal on the simulated card
# make test  builds everything and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all build run test bench deps clean

all: build

deps:
	@scripts/ensure-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/eprom $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/eprom_bench

clean:
	rm -rf $(BUILD)
