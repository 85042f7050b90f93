# A thin front for the CMake presets. Each target first installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

BUILD_PACKAGES := g++ cmake ninja-build librapidxml-dev rapidjson-dev
DEMO_PACKAGES := $(BUILD_PACKAGES) iproute2 util-linux
TEST_PACKAGES := $(DEMO_PACKAGES) libgtest-dev libgmock-dev python3-zeroconf
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev libturbojpeg0-dev libyuv-dev libjxl-testdata
WINDOWS_PACKAGES := $(TEST_PACKAGES) g++-mingw-w64-x86-64-posix googletest wine wine64
FUZZ_PACKAGES := $(TEST_PACKAGES) clang libclang-rt-dev

SOURCES = $(shell find $(wildcard include src tests bench examples) -name '*.h' -o -name '*.c' -o -name '*.cpp')

# $(call build,PRESET[,TARGET]) and $(call run_tests,PRESET)
build = cmake --preset $(1) -DZEM_TESTS=ON --log-level=WARNING >/dev/null && cmake --build build/$(1) -j$(JOBS) $(if $(2),-t $(2))
run_tests = $(call build,$(1)) && ctest --test-dir build/$(1) -j$(JOBS) --output-on-failure --no-tests=error

.PHONY: library demo test check check-install windows format tidy bench fuzz clean
.NOTPARALLEL:

library:
	@scripts/need $(BUILD_PACKAGES)
	cmake --preset release -DZEM_TESTS=OFF --log-level=WARNING >/dev/null && cmake --build build/release -j$(JOBS) -t zem

demo: library
	@scripts/need $(DEMO_PACKAGES)
	cmake --build build/release -j$(JOBS) -t examples
	scripts/demo build/release/examples build/demo.bmp

test:
	@scripts/need $(TEST_PACKAGES)
	$(call run_tests,release)

check:
	@scripts/need $(TEST_PACKAGES) clang-format
	@clang-format --dry-run --Werror $(SOURCES)
	$(call run_tests,asan)
	$(call run_tests,tsan)

check-install: library
	@scripts/need $(DEMO_PACKAGES) pkg-config
	scripts/check-install build/release

windows:
	@scripts/need $(WINDOWS_PACKAGES)
	$(call build,release,zem host_application)
	$(call run_tests,windows)

format:
	@scripts/need clang-format
	@clang-format -i $(SOURCES)

tidy:
	@scripts/need $(BENCH_PACKAGES) clang-tidy
	scripts/tidy

bench:
	@scripts/need $(BENCH_PACKAGES)
	$(call build,release,benchmarks)
	@for bench in build/release/bench/*_bench; do scripts/private-net $$bench || exit; done

fuzz:
	@scripts/need $(FUZZ_PACKAGES)
	$(call build,fuzz,fuzzers)
	scripts/fuzz $(FUZZ_SECONDS) build/fuzz/tests/*_fuzz

clean:
	rm -rf build
