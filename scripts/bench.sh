#!/usr/bin/env bash
# The job-text benchmark: an optimised native build without the sanitizers, then Google Benchmark
# of the plain algorithm and the one-pass writer on the dense sheet, followed by the figures they
# are judged by (ratio, curve evaluations per bezier, peak heap; the million-segment sheet).
#   scripts/bench.sh [benchmark options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
build=${TARNIS_BENCH_BUILD:-$TARNIS_ROOT/build-bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$TARNIS_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DTARNIS_CROSS=OFF -DTARNIS_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" -j2 --target bench_job_text
"$build/bench/bench_job_text" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
