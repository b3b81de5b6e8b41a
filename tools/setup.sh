#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures and builds build/
# (CMake preset "release").
# Usage: tools/setup.sh [extra Debian packages...]
# Builds everything, or only the targets named in $TOURELIX_TARGETS (separated by spaces).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# shellcheck source=packages.sh
source "$root/tools/packages.sh"
installPackages "${buildPackages[@]}" "$@"

targets=()
for target in ${TOURELIX_TARGETS:-}; do
    targets+=(--target "$target")
done
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release "${targets[@]}"
