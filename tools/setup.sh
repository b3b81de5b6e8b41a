#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures and builds.
# Usage: tools/setup.sh [extra Debian packages...]   Build folder: $TOURELIX_BUILD (default: build/).
# Builds everything, or only the targets named in $TOURELIX_TARGETS (separated by spaces).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOURELIX_BUILD:-$root/build}

# shellcheck source=packages.sh
source "$root/tools/packages.sh"
installPackages "${buildPackages[@]}" "$@"

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${TOURELIX_CMAKE_ARGS:-}
fi
targets=()
for target in ${TOURELIX_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" "${targets[@]}"
