# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DEMO_PEOPLE ?= 300

.PHONY: all run test bench install release dev coverage format clean

all: release

release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

dev:
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

# Builds QLN and the sample generator (nothing else) and starts QLN on the demo data set in
# demo/ (made when missing). The build says nothing unless it fails.
run:
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target qln qln-sample -j $(JOBS) >build/release/run.log 2>&1 \
	  || { cat build/release/run.log; exit 1; }
	@mkdir -p demo
	@if [ ! -f demo/indiv2.dat ]; then \
	  build/release/qln-sample demo --people $(DEMO_PEOPLE) --seed 1 >/dev/null; fi
	@cd demo && ../build/release/qln

# Sanitizer build and every test, one process per test.
test: dev
	ctest --preset dev -j $(JOBS)

# Every test in a build with coverage counters, then the lines of src/ each test run reached, per
# file, in build/coverage/coverage.txt (gcov's own summary; no other tool needed).
coverage:
	cmake --preset coverage >/dev/null
	cmake --build --preset coverage -j $(JOBS)
	find build/coverage -name '*.gcda' -delete
	ctest --preset coverage -j $(JOBS)
	cd build/coverage && find CMakeFiles/qln_core.dir CMakeFiles/qln_platform.dir -name '*.gcda' \
	  | xargs gcov -n 2>/dev/null | grep --no-group-separator -A1 "^File '$(CURDIR)/src/" \
	  | paste - - | sed -e "s|File '$(CURDIR)/||" -e "s|'||" | sort -u >coverage.txt
	@echo "per-file line coverage: build/coverage/coverage.txt"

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
