#!/usr/bin/env bash
# Builds everything if needed (tools/setup.sh), then runs every benchmark headless and prints its
# figures, each beside a baseline measured in the same run. Takes a few minutes; the first run also
# paints the benchmark photos into the build folder's bench/cache.
# Usage: tools/bench.sh [benchmark names...]   (default: all; e.g. tools/bench.sh bench_catalogue)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
"$root/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen

benchmarks=("$@")
if ((${#benchmarks[@]} == 0)); then
    benchmarks=(bench_question bench_startup bench_slideshow bench_catalogue bench_memory bench_import bench_hostile bench_fetch
        bench_photosdialog bench_map)
fi
echo "tourelix benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), build $build"
for benchmark in "${benchmarks[@]}"; do
    echo
    "$build/bench/$benchmark"
done
