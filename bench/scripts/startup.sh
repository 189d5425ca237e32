#!/usr/bin/env bash
# The start-up of the game beside its floor, a minimal SDL2 + GLES2 program
# (bench/floor/startup_floor.cpp), run interleaved so that both see the same
# machine:
#   bench/scripts/startup.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build-release) must hold varnokquiz, its baked assets and
# bench_startup_floor; RUNS (default 15) starts of each. Prints the medians of
# main() to the first drawn frame (as each program reports it) and of the
# whole process's wall time, their ratios, and the load average around them.
# The game starts as a returning player: one unmeasured start of each first
# writes the save and warms the file cache.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
runs=${2:-15}
program="$build/varnokquiz"
floor="$build/bench_startup_floor"
for exe in "$program" "$floor"; do
    [[ -x $exe ]] || { echo "no $exe: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=("$program" --headless --fast --frames 1 --verbose --assets "$build/assets" --writable "$work/player")

# One start: appends "first-frame-ms wall-ms" to the named file.
measure() {
    local into=$1
    shift
    local started=$EPOCHREALTIME output
    output=$("$@" 2>&1 >/dev/null) || { echo "failed: $*" >&2; echo "$output" >&2; exit 1; }
    local ended=$EPOCHREALTIME
    local first
    first=$(sed -n 's/.*first frame (.*) drawn \([0-9.]*\) ms after start.*/\1/p' <<<"$output")
    [[ -n $first ]] || { echo "no first-frame time from: $*" >&2; echo "$output" >&2; exit 1; }
    echo "$first $(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", (b - a) * 1000 }')" >>"$into"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$2" '{ print $c }' "$1" | median; }
load() { cut -d' ' -f1 /proc/loadavg; }

measure "$work/warm" "$floor"
measure "$work/warm" "${game[@]}"
before=$(load)
for i in $(seq "$runs"); do
    # Alternate which goes first, so neither always follows the other.
    if ((i % 2)); then
        measure "$work/floor" "$floor"
        measure "$work/game" "${game[@]}"
    else
        measure "$work/game" "${game[@]}"
        measure "$work/floor" "$floor"
    fi
done
after=$(load)

floor_first=$(column "$work/floor" 1)
game_first=$(column "$work/game" 1)
floor_wall=$(column "$work/floor" 2)
game_wall=$(column "$work/game" 2)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "start-up, medians of $runs interleaved runs each (load average $before before, $after after)"
printf '%-24s %10s %12s %7s\n' "" floor varnokquiz ratio
printf '%-24s %7.1f ms %9.1f ms %6sx\n' "main() to first frame" "$floor_first" "$game_first" \
    "$(ratio "$game_first" "$floor_first")"
printf '%-24s %7.1f ms %9.1f ms %6sx\n' "whole process (wall)" "$floor_wall" "$game_wall" \
    "$(ratio "$game_wall" "$floor_wall")"
