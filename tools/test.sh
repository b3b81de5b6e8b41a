#!/usr/bin/env bash
# Installs what the build needs (when missing), builds everything if needed and runs every test headless,
# through the CMake presets (CMakePresets.json).
# Usage: tools/test.sh [--sanitize]
#   (default)   preset "release", in build/
#   --sanitize  preset "sanitize", in build-sanitize/: AddressSanitizer and UndefinedBehaviorSanitizer;
#               any finding, leaks included, fails its test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

case ${1:-} in
'') preset=release ;;
--sanitize) preset=sanitize ;;
*)
    echo "usage: tools/test.sh [--sanitize]" >&2
    exit 2
    ;;
esac

# shellcheck source=packages.sh
source "$root/tools/packages.sh"
# The release tests make and inspect the Debian package too.
extra=()
[[ $preset == release ]] && extra=("${packagePackages[@]}")
TOURELIX_PRESET=$preset "$root/tools/setup.sh" "${extra[@]}"
cd "$root"
ctest --preset "$preset"
