# The front door. `make run` and `make test` install what is missing, build and go.
# SAN=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own.

ifeq ($(SAN),1)
BUILD_DIR ?= build-san
CMAKE_FLAGS += -DQUERNIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD_DIR ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

PREFIX ?= $(HOME)/.local
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PROGRAM = $(BUILD_DIR)/Quernix/quernix

.PHONY: all deps configure build run test bench fuzz install deb format clean

all: build

deps:
	@sh scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@sh scripts/run-program $(PROGRAM)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

bench: build
	@sh scripts/run-benchmarks $(BUILD_DIR)

# libFuzzer needs clang: a folder of its own, everything instrumented for coverage.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
		-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
		-DQUERNIX_SANITIZE=ON -DQUERNIX_LIBFUZZER=ON > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@sh scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, in $(BUILD_DIR)/package.
deb: build
	@sh scripts/make-deb $(BUILD_DIR) $(BUILD_DIR)/package \
		"$$(sed -n 's/^project(Quernix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-san build-fuzz
