# Two commands: `make run` builds and starts the game, `make test` builds and runs the suite.
# Both first install the Debian packages the build needs.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake make g++ pkg-config qt6-base-dev qt6-wayland libsdl2-dev libgtest-dev libgmock-dev \
           libbenchmark-dev desktop-file-utils shared-mime-info fonts-dejavu-core \
           libx11-dev libxdamage-dev xvfb weston

.PHONY: run test build packages configure bench art clean

run: build
	cd $(BUILD_DIR)/game && ./blokkari

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bin/blokkari_bench
	bench/startup.sh $(BUILD_DIR)

# Renders the shipped skins and icons anew from the generator in tools/.
art: build
	$(BUILD_DIR)/bin/blokkari_art $(CURDIR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: packages
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR)

packages:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then sudo=; \
	  elif command -v sudo >/dev/null 2>&1; then sudo=sudo; \
	  else echo "Missing packages; run as root: apt-get update && apt-get install -y" $$missing; exit 1; fi; \
	  echo "Installing:" $$missing; \
	  $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y $$missing; \
	fi

clean:
	rm -rf $(BUILD_DIR)
