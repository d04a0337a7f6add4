# Two commands: `make run` builds and starts the game, `make test` builds and runs the suite.
# Each first installs the Debian packages it needs: the game's, or all of them.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# What the game needs to build and to run: the toolkit and its Wayland
# platform, SDL2 audio and ALSA's header (to keep its messages quiet),
# fontconfig, the faces of the windows and of the default skin, and the tools
# that refresh the desktop's file types.
GAME_PACKAGES = cmake make g++ pkg-config qt6-base-dev qt6-wayland libsdl2-dev libasound2-dev libfontconfig-dev \
                fonts-liberation fonts-dejavu-core desktop-file-utils shared-mime-info
# The rest, for `make test` and the other targets: the tests and benchmarks,
# the X and Wayland servers the start-up benchmark and the captions' test use,
# the packages and their checks, the sanitizers and fuzzing.
PACKAGES = $(GAME_PACKAGES) libgtest-dev libgmock-dev libbenchmark-dev \
           libx11-dev libxcb1-dev libxdamage-dev xvfb weston \
           dpkg-dev fakeroot lintian appstream man-db gzip \
           clang libclang-rt-14-dev
# The high-score server (src/server), its PostgreSQL tests, its browser check,
# its many-machine test and its load benchmark.
PACKAGES += libboost1.81-dev nlohmann-json3-dev libsqlite3-dev libpq-dev postgresql chromium \
            iproute2 nftables wrk
# The server's readiness for systemd, and its package's test: the unit's
# checks, its user (setpriv), a readiness listener, an upload, the proxy example.
PACKAGES += libsystemd-dev systemd util-linux python3 curl openssl nginx

FUZZ_SECONDS ?= 60
FUZZ_TARGETS = description:DescriptionFuzz bitmap:BitmapFuzz tables:TablesFuzz skin:SkinFuzz request:RequestFuzz connection:ConnectionFuzz answer:HttpAnswerFuzz

.PHONY: run game test build game-packages packages configure bench art deb sanitize fuzz clean

run: game
	cd $(BUILD_DIR)/game && ./blokkari

# The game and the skins beside it, alone. A build folder made here leaves out
# the tests and the server, whose packages only `make test` installs.
game: game-packages
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=OFF -DBLOKKARI_BUILD_SERVER=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target blokkari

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

# Everything: a build folder without the tests or the server (made by
# `make run`) is configured anew with them.
configure: packages
	@grep -qE '^BUILD_TESTING:[A-Z]+=ON$$' $(BUILD_DIR)/CMakeCache.txt 2>/dev/null && \
	  grep -qE '^BLOKKARI_BUILD_SERVER:[A-Z]+=ON$$' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON -DBLOKKARI_BUILD_SERVER=ON

game-packages:
	$(call install-missing,$(GAME_PACKAGES))

packages:
	$(call install-missing,$(PACKAGES))

# Installs the packages of the list that are missing, with apt-get as root or
# through sudo. Another installation's lock is waited for up to 120 s (apt-get
# update, which does not wait for the lists' lock itself, is tried again
# meanwhile); a lock still held then is named with the processes holding it,
# from the kernel's table of locks.
define install-missing
@missing=$$(for p in $(1); do \
    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
  done); \
[ -n "$$missing" ] || exit 0; \
if [ "$$(id -u)" = 0 ]; then sudo=; \
elif command -v sudo >/dev/null 2>&1; then sudo=sudo; \
else echo "Missing packages; run as root: apt-get update && apt-get install -y" $$missing; exit 1; fi; \
echo "Installing:" $$missing; \
errors=$$(mktemp); trap 'rm -f "$$errors"' EXIT; \
locked() { grep -qE 'Could not get lock|Unable to (acquire|lock)' "$$errors"; }; \
holders() { \
  eval "$$(apt-config shell status Dir::State::status/f lists Dir::State::Lists/d archives Dir::Cache::Archives/d)"; \
  for lock in "$${status%/*}/lock-frontend" "$${status%/*}/lock" "$${lists}lock" "$${archives}lock"; do \
    inode=$$(stat -c %i "$$lock" 2>/dev/null) || continue; \
    for pid in $$(awk -v inode="$$inode" '$$2 != "->" && $$5 > 0 && $$6 ~ ":" inode "$$" { print $$5 }' /proc/locks); do \
      echo "$$lock is held by process $$pid: $$(tr '\0' ' ' </proc/$$pid/cmdline)"; \
    done; \
  done; \
}; \
apt() { \
  deadline=$$(($$(date +%s) + 120)); told=; \
  until $$sudo env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$$((deadline - $$(date +%s))) "$$@" 2>"$$errors"; do \
    if ! locked || [ "$$(date +%s)" -ge "$$deadline" ]; then \
      cat "$$errors" >&2; \
      if locked; then holders | grep . >&2 || echo "No process of this machine is seen holding it." >&2; fi; \
      return 1; \
    fi; \
    if [ -z "$$told" ]; then echo "Waiting up to 120 s for the package manager's lock:" >&2; cat "$$errors" >&2; fi; \
    told=yes; sleep 2; \
  done; \
  cat "$$errors" >&2; \
}; \
apt update && apt install -y $$missing
endef

clean:
	rm -rf $(BUILD_DIR) build-deb build-sanitize build-fuzz dist
