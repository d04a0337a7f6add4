# Two commands: `make run` builds and starts the game, `make test` builds and runs the suite.
# Both first install the Debian packages the build needs.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PACKAGES = cmake make g++ pkg-config qt6-base-dev qt6-wayland libsdl2-dev libfontconfig-dev libgtest-dev libgmock-dev \
           libbenchmark-dev desktop-file-utils shared-mime-info fonts-dejavu-core \
           libx11-dev libxdamage-dev xvfb weston \
           dpkg-dev fakeroot lintian appstream man-db gzip \
           fonts-liberation clang libclang-rt-14-dev
# The high-score server (src/server), its PostgreSQL tests, its browser check,
# its many-machine test and its load benchmark.
PACKAGES += libboost1.81-dev nlohmann-json3-dev libsqlite3-dev libpq-dev postgresql chromium \
            iproute2 nftables wrk
# The server's readiness for systemd, and its package's test: the unit's
# checks, its user (setpriv), a readiness listener, an upload, the proxy example.
PACKAGES += libsystemd-dev systemd util-linux python3 curl openssl nginx

FUZZ_SECONDS ?= 60
FUZZ_TARGETS = description:DescriptionFuzz bitmap:BitmapFuzz tables:TablesFuzz skin:SkinFuzz request:RequestFuzz connection:ConnectionFuzz answer:HttpAnswerFuzz

.PHONY: run test build packages configure bench art deb sanitize fuzz clean

run: build
	cd $(BUILD_DIR)/game && ./blokkari

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bin/blokkari_bench
	bench/startup.sh $(BUILD_DIR)

# The Debian packages, the game's and the server's, built apart in Release, into dist/.
deb: packages
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: packages
	CC=clang CXX=clang++ cmake -S . -B build-sanitize -DBLOKKARI_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -E 'PackageTest|ServerFleetTest'

# Each fuzz target for FUZZ_SECONDS from the seeds in fuzz/corpus; what it
# finds new stays in build-fuzz/corpus.
fuzz: packages
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DBLOKKARI_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),$(lastword $(subst :, ,$(t))))
	@for pair in $(FUZZ_TARGETS); do \
	  corpus=$${pair%%:*}; target=$${pair##*:}; \
	  mkdir -p $(CURDIR)/build-fuzz/corpus/$$corpus; \
	  echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  $(CURDIR)/build-fuzz/bin/$$target -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -print_final_stats=1 \
	    $(CURDIR)/build-fuzz/corpus/$$corpus $(CURDIR)/fuzz/corpus/$$corpus || exit 1; \
	done

# The high-score server on its default: a SQLite file in the current folder,
# listening on 127.0.0.1:8080 (SERVE_ARGS="--listen [::]:8080" and so on for others).
.PHONY: serve bench-server
serve: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target blokkari-server
	$(BUILD_DIR)/bin/blokkari-server $(SERVE_ARGS)

# The high-score server under load with wrk, on SQLite and on PostgreSQL: a
# table of figures (BENCH_SECONDS a run, 10 by default; about 3 minutes).
bench-server: build
	bench/server/bench-server.sh $(BUILD_DIR)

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
	rm -rf $(BUILD_DIR) build-deb build-sanitize build-fuzz dist
