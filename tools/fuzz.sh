#!/usr/bin/env bash
# Fuzzes with libFuzzer for the given time: the catalogue reader and its UTF-8 helpers with the readers
# of the credits and cards files (default), the JPEG header reader (EXIF included) and region decoder, or
# the reading of the Wikimedia services' answers.
# Usage: tools/fuzz.sh [seconds] [catalogue|jpeg|wikimedia]   (default: 300 catalogue)
# Build folder: $TOURELIX_FUZZ_BUILD (default: build-fuzz/). Installs clang when missing. The fuzzer grows a
# corpus kept in the build folder, started from fuzz/corpus/ (and generated JPEGs); inputs that fail land in
# <build folder>/findings/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOURELIX_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-300}
target=${2:-catalogue}
if [[ ! $seconds =~ ^[1-9][0-9]*$ || ! $target =~ ^(catalogue|jpeg|wikimedia)$ ]]; then
    echo "usage: tools/fuzz.sh [seconds] [catalogue|jpeg|wikimedia]" >&2
    exit 2
fi

# shellcheck source=packages.sh
source "$root/tools/packages.sh"
installPackages "${buildPackages[@]}" clang
# libFuzzer comes with the runtime libraries of the installed clang version.
installPackages "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTOURELIX_FUZZ=ON >/dev/null
fuzzer=$build/fuzz/${target}_fuzz
cmake --build "$build" --target "${target}_fuzz"

corpus=$build/corpus/$target
findings=$build/findings
mkdir -p "$corpus" "$findings"
if [[ $target == jpeg ]]; then
    TOURELIX_JPEG_SEEDS=$corpus "$fuzzer"
fi
cp -n "$root"/fuzz/corpus/"$target"/* "$corpus"/
log=$build/${target}_fuzz.log
echo "tourelix: fuzzing $target for $seconds s (log: $log)"
status=0
maxLength=4096
if [[ $target == catalogue ]]; then
    maxLength=8192 # long enough to pass the 4 KiB bound of a line
fi
if [[ $target == wikimedia ]]; then
    maxLength=16384 # a batch's answer
fi
"$fuzzer" -max_total_time="$seconds" -max_len="$maxLength" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
echo "tourelix: ${executions:-?} executions (${rate:-?} exec/s), corpus of $(find "$corpus" -type f | wc -l) inputs"
if ((status)); then
    grep -E -A40 '^==[0-9]+==ERROR|_fuzz: |runtime error' "$log" | head -80 >&2 || true
    echo "tourelix: the fuzzer found a failing input (exit $status): see $findings/ and $log" >&2
fi
exit "$status"
