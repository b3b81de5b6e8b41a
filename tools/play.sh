#!/usr/bin/env bash
# Builds the quiz if needed and runs it on the bundled demo catalogue and photos.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TOURELIX_BUILD:-$root/build}
"$root/tools/setup.sh"
cd "$build/demo"
exec "$build/tourelix" "$@"
