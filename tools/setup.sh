#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures and builds through a
# CMake preset: $TOURELIX_PRESET, "release" (in build/) unless set.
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
preset=${TOURELIX_PRESET:-release}
cd "$root"
# Configured every time, so that the folder always builds what the preset says.
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" "${targets[@]}"
