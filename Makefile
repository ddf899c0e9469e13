# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DEMO_PEOPLE ?= 300

.PHONY: all run test bench install release dev format clean

all: release

release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

dev:
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

# Builds QLN and starts it on the demo data set in demo/ (made when missing).
run: release
	@mkdir -p demo
	@if [ -x build/release/qln-sample ] && [ ! -f demo/indiv2.dat ]; then \
	  build/release/qln-sample demo --people $(DEMO_PEOPLE) --seed 1 >/dev/null; fi
	cd demo && ../build/release/qln

# Sanitizer build and every test, one process per test.
test: dev
	ctest --preset dev -j $(JOBS)

bench: release
	build/release/qln_bench

install:
	cmake -S . -B build/install -DCMAKE_BUILD_TYPE=Release -DQLN_BUILD_TESTS=OFF \
	  -DQLN_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DQLN_SHARE_DIR=$(PREFIX)/share/qln/
	cmake --build build/install -j $(JOBS)
	cmake --install build/install

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
