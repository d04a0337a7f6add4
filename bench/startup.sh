#!/bin/bash
# The whole process's start-up, watched from outside: the game with the default
# skin against two floors of the same size, a bare frameless Qt window and the
# same window showing one line of text (a QLabel), both opening SDL2 audio.
# On X11, 11 rounds that start the game (used home folder), the bare window and
# the text window in turn, then 5 starts of the game with a fresh home folder:
# medians of the time from the process start to the window's map and to its
# first paint, and of the resident memory 2 s after the start. Runs on the
# display in DISPLAY, or on its own Xvfb when there is none. Then 11 such rounds
# on a headless Wayland compositor (weston): the resident memory 2 s after the
# start, the same point as on X11.
#
#     bench/startup.sh [build folder]        (make bench runs it)

set -eu

build=$(cd "${1:-build}" && pwd)
game=$build/game/blokkari
probe=$build/bin/blokkari_startup_probe
floor=$build/bin/blokkari_bare_window
rounds=11
fresh_starts=5
measure_ms=2000
text="Blokkari: click a group of two or more bricks"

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

# A home folder of its own for each kind of start; the command may be one of the functions here.
in_home() {
    local home=$1
    shift
    (export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" && "$@")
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

# One start on X11, appended to the file named first: "<map ms> <first paint ms> <resident KiB>".
watch() {
    local figures=$1
    shift
    "$probe" "$measure_ms" "$@" 2>/dev/null >>"$scratch/$figures"
}

x11_starts() {
    local used=$scratch/used
    mkdir "$used"
    in_home "$used" "$probe" "$measure_ms" "$game" >/dev/null 2>&1 # the first start makes the home folder a used one
    for _ in $(seq "$rounds"); do
        in_home "$used" watch game-used "$game"
        watch floor "$floor" "$width" "$height"
        watch text "$floor" "$width" "$height" "$text"
    done
    for i in $(seq "$fresh_starts"); do
        mkdir "$scratch/fresh$i"
        in_home "$scratch/fresh$i" watch game-fresh "$game"
    done
}

column() {
    awk -v c="$2" '{ print $c }' "$scratch/$1" | median
}

mebibytes() {
    awk "BEGIN { printf \"%.1f\", $1 / 1024 }"
}

row() {
    printf '%-30s %8.1f %16.1f %14s\n' "$2" "$(column "$1" 1)" "$(column "$1" 2)" "$(mebibytes "$(column "$1" 3)")"
}

# The game's median over a floor's, for one column.
ratio() {
    awk "BEGIN { printf \"%.2f\", $(column game-used "$2") / $(column "$1" "$2") }"
}

x11_report() {
    echo "Start-up on X11 ($DISPLAY, SDL_AUDIODRIVER=$SDL_AUDIODRIVER), medians; window $width x $height;" \
        "resident $measure_ms ms after the start"
    printf '%-30s %8s %16s %14s\n' "" "map ms" "first paint ms" "resident MiB"
    row game-used "game, used home ($rounds)"
    row game-fresh "game, fresh home ($fresh_starts)"
    row floor "floor: bare Qt + SDL2 ($rounds)"
    row text "floor: one line of text ($rounds)"
    printf '%-30s %8s %16s %14s\n' "game / bare window" "$(ratio floor 1)" "$(ratio floor 2)" "$(ratio floor 3)"
    printf '%-30s %8s %16s %14s\n' "game / text window" "$(ratio text 1)" "$(ratio text 2)" "$(ratio text 3)"
    echo "goals: resident <= 35 MiB ($(mebibytes "$(column game-used 3)")), map <= 1.05 x text window ($(ratio text 1))," \
        "first paint <= 1.4 x bare window ($(ratio floor 2)),"
    echo "       fresh home <= used + 5 ms" \
        "($(awk "BEGIN { printf \"%+.1f\", $(column game-fresh 1) - $(column game-used 1) }") ms to map)"
}

# Prints the program's resident KiB at the measuring point after its start.
resident_after() {
    local milliseconds=$1
    shift
    "$@" >/dev/null 2>&1 &
    local program=$!
    sleep "$(awk "BEGIN { print $milliseconds / 1000 }")"
    awk '/^VmRSS:/ { print $2 }' "/proc/$program/status"
    kill "$program"
    wait "$program" 2>/dev/null || true
}

# One start on Wayland, appended to the file named first. The floors draw
# without EGL, as the game does.
on_wayland() {
    local figures=$1
    shift
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none \
        bash -c "$(declare -f resident_after); resident_after $measure_ms \"\$@\"" resident "$@" >>"$scratch/$figures"
}

wayland_report() {
    command -v weston >/dev/null || { echo "Wayland: weston is not installed"; return; }
    socket=blokkari-bench-$$
    weston --backend=headless-backend.so --socket="$socket" >"$scratch/weston.log" 2>&1 &
    compositor=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
        sleep 0.05
    done
    mkdir "$scratch/wayland"
    in_home "$scratch/wayland" on_wayland wayland-first "$game" # the first start makes the home folder a used one
    for _ in $(seq "$rounds"); do
        in_home "$scratch/wayland" on_wayland wayland-game "$game"
        on_wayland wayland-floor "$floor" "$width" "$height"
        on_wayland wayland-text "$floor" "$width" "$height" "$text"
    done
    echo "Wayland (weston, headless), resident $measure_ms ms after the start, medians of $rounds:"
    printf '  game %s MiB (goal <= 36), bare Qt + SDL2 %s MiB, one line of text %s MiB\n' \
        "$(mebibytes "$(median <"$scratch/wayland-game")")" "$(mebibytes "$(median <"$scratch/wayland-floor")")" \
        "$(mebibytes "$(median <"$scratch/wayland-text")")"
}

[ -n "${DISPLAY:-}" ] || start_xvfb
x11_starts
x11_report
wayland_report
