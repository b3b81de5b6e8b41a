#!/usr/bin/env bash
# Builds the Debian package tourelix_VERSION_ARCH.deb in build/ from a Release build (preset "release"),
# installing what that needs when missing, shows lintian's report on it, and prints its path last.
# Install it with: sudo apt install ./build/tourelix_*.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build

# shellcheck source=packages.sh
source "$root/tools/packages.sh"
# The package's contents only: the tests and benchmarks are not built.
TOURELIX_PRESET=release TOURELIX_TARGETS="tourelix tourelix-photos demo packagedocs" "$root/tools/setup.sh" \
    "${packagePackages[@]}"
cd "$build"
rm -f tourelix_*.deb
cpack -G DEB >/dev/null
packages=(tourelix_*.deb)
if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
    echo "tourelix: cpack made no package in $build" >&2
    exit 1
fi
package=$build/${packages[0]}
# Errors would fail the tests; the warnings that stay are listed in the README.
lintian --info "$package" >&2 || true
echo "$package"
