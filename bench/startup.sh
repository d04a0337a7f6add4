#!/bin/bash
# The whole process's start-up, watched from outside: the game with the default
# skin, started 11 times with a used home folder and 5 times with a fresh one,
# against a bare frameless Qt window of the same size with SDL2 audio (the
# floor). Medians of the time from the process start to the window's map and to
# its first paint, and of the resident memory 1.5 s after the map. Runs on the
# display in DISPLAY, or on its own Xvfb when there is none. Then the game on a
# headless Wayland compositor (weston), with its resident memory 2 s after start.
#
#     bench/startup.sh [build folder]        (make bench runs it)

set -eu

build=$(cd "${1:-build}" && pwd)
game=$build/game/blokkari
probe=$build/bin/blokkari_startup_probe
floor=$build/bin/blokkari_bare_window
used_starts=11
fresh_starts=5
wayland_starts=3

for program in "$game" "$probe" "$floor"; do
    [ -x "$program" ] || { echo "$program is missing: build first (make build)" >&2; exit 1; }
done

scratch=$(mktemp -d)
server=
compositor=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    [ -z "$compositor" ] || kill "$compositor" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The game's window is as large as the default skin's background.
read -r width height < <(od -An -t d4 -j 18 -N 8 "$build/game/default/bg.bmp")

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# A home folder of its own for each kind of start.
in_home() {
    local home=$1
    shift
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$@"
}

# The first free display from :90 up, away from the ones people use.
start_xvfb() {
    local number=90
    while [ -e "/tmp/.X$number-lock" ]; do
        number=$((number + 1))
    done
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 100); do
        [ -S "/tmp/.X11-unix/X$number" ] && break
        sleep 0.05
    done
    export DISPLAY=:$number
}

# One start: "<map ms> <first paint ms> <resident KiB>".
watch() {
    "$probe" 1500 "$@" 2>/dev/null
}

x11_starts() {
    local used=$scratch/used
    mkdir "$used"
    in_home "$used" "$probe" 1500 "$game" >/dev/null 2>&1 # the first start makes the home folder a used one
    for _ in $(seq "$used_starts"); do
        in_home "$used" "$probe" 1500 "$game" 2>/dev/null >>"$scratch/game-used"
        watch "$floor" "$width" "$height" >>"$scratch/floor"
    done
    for i in $(seq "$fresh_starts"); do
        mkdir "$scratch/fresh$i"
        in_home "$scratch/fresh$i" "$probe" 1500 "$game" 2>/dev/null >>"$scratch/game-fresh"
    done
}

column() {
    awk -v c="$2" '{ print $c }' "$scratch/$1" | median
}

row() {
    printf '%-26s %8.1f %16.1f %14.1f\n' "$2" "$(column "$1" 1)" "$(column "$1" 2)" \
        "$(awk "BEGIN { print $(column "$1" 3) / 1024 }")"
}

ratio() {
    awk "BEGIN { printf \"%.2f\", $(column game-used "$1") / $(column floor "$1") }"
}

x11_report() {
    echo "Start-up on X11 ($DISPLAY, SDL_AUDIODRIVER=$SDL_AUDIODRIVER), medians; window $width x $height"
    printf '%-26s %8s %16s %14s\n' "" "map ms" "first paint ms" "resident MiB"
    row game-used "game, used home ($used_starts)"
    row game-fresh "game, fresh home ($fresh_starts)"
    row floor "floor: bare Qt + SDL2 ($used_starts)"
    local resident
    resident=$(awk "BEGIN { printf \"%.1f\", $(column game-used 3) / 1024 }")
    printf '%-26s %8s %16s %14s\n' "game / floor" "$(ratio 1)" "$(ratio 2)" "$(ratio 3)"
    echo "goals: map <= 1.25 x floor ($(ratio 1)), first paint <= 1.4 x floor ($(ratio 2)),"
    echo "       resident <= 35 MiB ($resident), fresh home <= used + 5 ms" \
        "($(awk "BEGIN { printf \"%+.1f\", $(column game-fresh 1) - $(column game-used 1) }") ms to map)"
}

resident_after() {
    local seconds=$1
    shift
    "$@" >/dev/null 2>&1 &
    local program=$!
    sleep "$seconds"
    awk '/^VmRSS:/ { print $2 }' "/proc/$program/status"
    kill "$program"
    wait "$program" 2>/dev/null || true
}

wayland_report() {
    command -v weston >/dev/null || { echo "Wayland: weston is not installed"; return; }
    local socket=blokkari-bench-$$
    weston --backend=headless-backend.so --socket="$socket" >"$scratch/weston.log" 2>&1 &
    compositor=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
        sleep 0.05
    done
    mkdir "$scratch/wayland"
    for _ in $(seq "$wayland_starts"); do
        in_home "$scratch/wayland" env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
            bash -c "$(declare -f resident_after); resident_after 2 '$game'" >>"$scratch/wayland-game"
        env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
            bash -c "$(declare -f resident_after); resident_after 2 '$floor' $width $height" >>"$scratch/wayland-floor"
    done
    printf 'Wayland (weston, headless), resident 2 s after start, median of %d: game %.1f MiB (goal <= 45),' \
        "$wayland_starts" "$(awk "BEGIN { print $(median <"$scratch/wayland-game") / 1024 }")"
    printf ' bare Qt + SDL2 %.1f MiB\n' "$(awk "BEGIN { print $(median <"$scratch/wayland-floor") / 1024 }")"
}

[ -n "${DISPLAY:-}" ] || start_xvfb
x11_starts
x11_report
wayland_report
