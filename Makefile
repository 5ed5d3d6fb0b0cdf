# The project's commands. Each installs what it needs first (scripts/setup), so a fresh Debian 12
# machine needs nothing else.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_TIME  ?= 100
FUZZ_JOBS  ?= $(JOBS)
GEN        := -G Ninja
# ccache, when installed, lets a second checkout or a clean rebuild reuse what was compiled before;
# the base folder and the unhashed working folder make its entries independent of the checkout's path.
CCACHE     := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
GEN        += -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
endif

.PHONY: all setup build run test test-release test-asan bench fuzz lint format install deb clean

all: build

setup:
	@scripts/setup

build: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the program and the demo generator, then starts Kurvix with demo recordings; without a
# display it runs under xvfb-run and leaves a screenshot in build/. The tests and benchmarks are
# built by `make test` and `make bench`.
run: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@BUILD=$(BUILD) scripts/run

# Every test, once in the normal build and once with AddressSanitizer and UndefinedBehaviorSanitizer,
# after clang-tidy found nothing.
test: lint test-release test-asan

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Leak checking is off: an error that leaves a handler crosses Qt's event delivery on its way to the
# error box, and Qt's widgets do not free their copies of the event on that way (a few hundred bytes
# per error shown).
test-asan: setup
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DKURVIX_SANITIZE=ON -DKURVIX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target kurvix_bench
	$(BUILD)/bench/kurvix_bench --benchmark_min_time=0.05

# Runs every libFuzzer target (clang), one after the other, each in FUZZ_JOBS processes side by side
# for FUZZ_TIME seconds; new inputs collect in $(FUZZ_BUILD)/corpus/<target>. It keeps going past a
# fault; every faulting input lands in $(FUZZ_BUILD)/artifacts/<target> and makes the run fail at
# the end. Each target first replays fuzz/regressions/<target>, the inputs that once found a fault.
# Allocation stacks are not recorded (a large share of the time under the sanitizer): run a
# faulting input again by hand, without ASAN_OPTIONS, to see where its memory came from.
FUZZ_TARGETS ?= read measure settings cli export paint
fuzz: setup
	@test -f $(FUZZ_BUILD)/build.ninja || CXX=clang++-14 CC=clang-14 cmake -S . -B $(FUZZ_BUILD) $(GEN) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKURVIX_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kurvix-wfmgen $(addprefix kurvix_fuzz_,$(FUZZ_TARGETS))
	scripts/fuzz-seeds $(FUZZ_BUILD)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/artifacts/$$t $(FUZZ_BUILD)/corpus/$$t; \
	  echo "== kurvix_fuzz_$$t"; \
	  ASAN_OPTIONS=$${ASAN_OPTIONS:-malloc_context_size=0} QT_QPA_PLATFORM=offscreen \
	    $(FUZZ_BUILD)/fuzz/kurvix_fuzz_$$t -fork=$(FUZZ_JOBS) -ignore_crashes=1 \
	    -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=4096 -max_len=20000 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/seeds/$$t fuzz/regressions/$$t || true; \
	done
	@if find $(FUZZ_BUILD)/artifacts -type f | grep -q .; then \
	  echo "Faulting inputs:"; find $(FUZZ_BUILD)/artifacts -type f; exit 1; fi

# clang-tidy with the house naming rules (.clang-tidy) over every source of src/; any warning fails.
# It needs the compile commands of a configured build, not its objects.
lint: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	git ls-files 'src/*.cpp' | xargs -P $(JOBS) -n 12 clang-tidy -p $(BUILD) --quiet 2>/dev/null

# Applies .clang-format to every source; `make test` checks that nothing is left to apply.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

install: build
	cmake --install $(BUILD)

# A Debian package of the installed program, build/kurvix_<version>_<arch>.deb; install it with
# `sudo apt-get install ./build/kurvix_*.deb`.
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
