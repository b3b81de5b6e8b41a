#!/usr/bin/env bash
# Builds the quiz and the demo photos if needed (not the tests and benchmarks) and runs it on the
# bundled demo catalogue and photos.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
TOURELIX_TARGETS="tourelix demo" "$root/tools/setup.sh"
cd "$build/demo"
exec "$build/tourelix" "$@"
