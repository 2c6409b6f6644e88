# The two everyday commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz

.PHONY: deps test build run bench fuzz clean

deps:
	@scripts/install-deps

# The test build: sanitizers on, warnings are errors; the fuzz targets replay their seeds here.
# It is compiled with clang, which builds the sanitized test programs in about 60 % of the CPU
# GCC takes (the program users build stays GCC's, so CI compiles the code with both).
# How long the build and the run took goes to $(DEBUG_DIR)/seconds (CI prints it).
test: deps
	@scripts/install-deps clang
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBEXLA_SANITIZE=ON -DBEXLA_WERROR=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	@rm -f $(DEBUG_DIR)/seconds
	@start=$$(date +%s); cmake --build $(DEBUG_DIR) -j $(JOBS); status=$$?; \
	  echo "test build $$(( $$(date +%s) - start ))" >> $(DEBUG_DIR)/seconds; exit $$status
	@start=$$(date +%s); cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  echo "test run $$(( $$(date +%s) - start ))" >> seconds; exit $$status

# The program as users build it (Release; a warning never stops it), without starting it.
build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBEXLA_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	@if [ -x $(RELEASE_DIR)/bexla ]; then $(RELEASE_DIR)/bexla; \
	else echo "The Bexla ERP program is not built yet: only its libraries exist so far."; fi

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBEXLA_TESTS=OFF -DBEXLA_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/peer_compare.sh"; bench/peer_compare.sh $(if $(filter 1,$(BEXLA_BENCH_MILLION)),--million)

fuzz: deps
	@scripts/install-deps clang
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEXLA_TESTS=OFF -DBEXLA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_DIR)

clean:
	rm -rf build
