# The two commands of the README: `make run` and `make test`. Both install
# what is missing from Debian first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# A regular expression of test names, to run part of the suite.
TESTS ?= .

PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench bench-console screenshots goldens install uninstall deb gp2x clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DACCORDION_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# sdl12-compat gives the desktop a sharp 3x window; classic SDL 1.2, the
# console's library, would open it at 320x240.
run: build
	./scripts/with-sdl12-compat.sh ./$(BUILD)/accordion

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '$(TESTS)'

# The frame benchmark, then the instructions of each tick under callgrind.
bench: build
	./$(BUILD)/bench/accordion-bench
	./$(BUILD)/bench/accordion-solve-bench
	JOBS=$(JOBS) ./scripts/bench-ticks.sh desktop $(BUILD)

# The console build's ticks, counted under qemu-arm's ARMv4T model; fails
# when a phase passes its ceiling.
bench-console: gp2x
	JOBS=$(JOBS) ./scripts/bench-ticks.sh console $${GP2X_BUILD:-build-gp2x}

# The pictures in docs/, made anew from docs/pictures.txt.
screenshots: build
	./scripts/screenshots.sh docs ./$(BUILD)/accordion-snapshot

# The tests' golden frames, made anew from tests/golden/frames.txt.
goldens: build
	./scripts/screenshots.sh --list tests/golden/frames.txt tests/golden ./$(BUILD)/accordion-snapshot

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	xargs rm -f < $(BUILD)/install_manifest.txt

# The Debian package, built by Debian's tools, in build-deb/.
deb:
	JOBS=$(JOBS) ./scripts/build-deb.sh

# The console package, built with the console's own runtime from Debian's
# sources: build-gp2x/gp2x/accordion.
gp2x:
	@JOBS=$(JOBS) ./scripts/gp2x.sh

clean:
	rm -rf $(BUILD) build-deb
