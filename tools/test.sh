#!/usr/bin/env bash
# Builds everything if needed and runs every test headless.
# Usage: tools/test.sh [--sanitize]
#   --sanitize  builds into <build folder>-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer
#               and runs the tests there; any finding, leaks included, fails its test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOURELIX_BUILD:-$root/build}
sanitize=false

case ${1:-} in
'') ;;
--sanitize)
    sanitize=true
    build=$build-sanitize
    export TOURELIX_BUILD=$build
    # Debug info for readable stacks, optimised so that the suite stays quick.
    export TOURELIX_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOURELIX_SANITIZE=ON ${TOURELIX_CMAKE_ARGS:-}"
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    ;;
*)
    echo "usage: tools/test.sh [--sanitize]" >&2
    exit 2
    ;;
esac

"$root/tools/setup.sh"
# setup.sh configures a folder only once: a sanitizer folder configured otherwise would test nothing.
if $sanitize && ! grep -qx 'TOURELIX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "tourelix: $build is not configured with TOURELIX_SANITIZE=ON; remove it and run this again." >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2
