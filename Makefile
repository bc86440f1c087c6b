# Set-up, build, run and test on a Debian machine. Every target first installs
# the Debian packages the build needs when one is missing.
BUILD     ?= build
BENCH_BUILD ?= build-bench
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
JOBS      ?= $(shell nproc)
PACKAGES  := cmake g++ make pkg-config qt6-base-dev qt6-svg-dev qt6-image-formats-plugins \
             libgl-dev libdxflib-dev libgtest-dev libbenchmark-dev xvfb xauth \
             python3-ezdxf potrace imagemagick clang libclang-rt-14-dev ccache \
             qt6-serialport-dev qt6-translations-l10n desktop-file-utils appstream \
             fonts-dejavu-core python3-cairo hyperfine socat xdotool
SUDO      := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Compiler cache: paths are taken relative to the folder above the checkout, so
# builds in other checkouts and in CI's clean clone share one cache.
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR ?= true

.PHONY: all deps configure build run test bench core sanitize fuzz package package-check clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

# The package installs under /usr (the programs are built knowing where).
configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/plenzor

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package of the programs, from the same build as the tests.
package: build
	cmake --build $(BUILD) --target package

# Installs the package into this machine (dpkg, as root or through sudo),
# checks what a user gets, then removes it again: see packaging/check-package.sh.
package-check: package
	packaging/check-package.sh $(BUILD)

# The core libraries alone, in a tree where no Qt is configured: a Qt header
# there breaks this build. Their tests run with `make test`.
core: deps
	cmake -S . -B build-core -DPLENZOR_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-core -j $(JOBS) --target plenzor_core_libraries

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DPLENZOR_BENCH=ON -DPLENZOR_CORE_ONLY=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target plenzor_benchmarks
	@for b in $(BENCH_BUILD)/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# at -O1 (Qt itself as installed); any report fails the test that made it.
# The leak checker's own tracer can crash at exit on the dynamic TLS blocks of
# plugins Qt loads (a fault of the sanitizer runtime with this C library, met
# in a GUI test whose code is sound): it is told not to follow __tls_get_addr.
# That can only report more leaks, never hide one.
sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DPLENZOR_CORE_ONLY=OFF -DPLENZOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1 \
	    LSAN_OPTIONS=intercept_tls_get_addr=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every reader of outside input under libFuzzer (clang, with both sanitizers),
# FUZZ_SECONDS per target; see fuzz/run-fuzzers.sh.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DPLENZOR_CORE_ONLY=ON -DPLENZOR_FUZZ=ON \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target plenzor_fuzz_targets
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) build-core $(ASAN_BUILD) $(FUZZ_BUILD)
