#!/usr/bin/env bash
# The README's performance figures, each the best of a few runs (the start-up:
# medians beside its floor, bench/scripts/startup.sh):
#   bench/scripts/figures.sh [BUILD_DIR] [RUNS]
# BUILD_DIR (default build-release) must hold varnokquiz and its baked assets;
# the benchmarks are run when they were built there too. The ten-minute
# play-through takes a few minutes of wall time per run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-release}
runs=${2:-3}
program="$build/varnokquiz"
assets="$build/assets"
[[ -x $program ]] || { echo "no $program: build it first (./play builds build-release)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

best() { sort -g | head -1; }

if [[ -x $build/bench_startup_floor ]]; then
    echo "== start-up beside its floor"
    bench/scripts/startup.sh "$build"
fi

echo "== ten minutes of play: peak resident memory (MiB, best of $runs)"
for _ in $(seq "$runs"); do
    rm -rf "$work/play"
    "$program" --headless --fast --seed 7 --verbose --script bench/scripts/ten_minutes.script \
        --assets "$assets" --writable "$work/play" >"$work/play.log" 2>&1 ||
        { echo "the play-through failed:" >&2; tail -5 "$work/play.log" >&2; exit 1; }
    # The program's own figure is the kernel's high-water mark (getrusage ru_maxrss).
    grep -h "frames, " "$work/play.log" >&2
    sed -n 's/.*peak memory \([0-9.]*\) MiB.*/\1/p' "$work/play.log"
done | best

for bench in game_frames game_saves storage_write; do
    if [[ -x $build/bench_$bench ]]; then
        echo "== bench_$bench (best of $runs repetitions)"
        "$build/bench_$bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=false \
            --benchmark_counters_tabular=true 2>/dev/null | grep -v "_mean\|_median\|_stddev\|_cv"
    fi
done

if [[ -x $build/bench_redis_duels ]]; then
    echo "== bench_redis_duels: 1,000 matches on a Redis of its own ($runs runs)"
    for _ in $(seq "$runs"); do
        "$build/bench_redis_duels" | grep -E "paired|busy|relay|PING|messages:|rooms|checks"
    done
fi
