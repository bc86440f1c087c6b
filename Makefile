# Set-up, build, run and test on a Debian machine. Every target first installs
# the Debian packages the build needs when one is missing.
BUILD     ?= build
BENCH_BUILD ?= build-bench
JOBS      ?= $(shell nproc)
PACKAGES  := cmake g++ make pkg-config qt6-base-dev qt6-svg-dev qt6-image-formats-plugins \
             libgl-dev libdxflib-dev libgtest-dev libbenchmark-dev xvfb xauth \
             python3-ezdxf potrace imagemagick
SUDO      := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench core clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/plenzor

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The core libraries alone, in a tree where no Qt is configured: a Qt header
# there breaks this build. Their tests run with `make test`.
core: deps
	cmake -S . -B build-core -DPLENZOR_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-core -j $(JOBS) --target plenzor_core_libraries

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DPLENZOR_BENCH=ON -DPLENZOR_CORE_ONLY=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) build-core
