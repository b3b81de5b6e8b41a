#!/usr/bin/env bash
# Installs the build into scratch prefixes and checks that the program, its data folder and the
# launcher files land where the desktop looks for them, with Exec= naming the installed program and
# Path= the installed data folder.
# Usage: install_check.sh <cmake> <build folder> <app id>
set -euo pipefail
cmake=$1 build=$2 id=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "install_check: $*" >&2
    exit 1
}

# Checks the tree under $1 installed for the prefix $2.
check() {
    local root=$1 prefix=$2
    local data=$root$prefix/share/tourelix desktop=$root$prefix/share/applications/$id.desktop
    [[ -x $root$prefix/bin/tourelix ]] || fail "no program in $prefix/bin"
    cmp -s "$data/castles.txt" "$build/demo/castles.txt" || fail "no demo catalogue in $data"
    local photos
    photos=$(find "$data/pics" -maxdepth 1 -name '*.jpg' ! -name '*@2x.jpg' | wc -l)
    ((photos == 163)) || fail "$photos demo photos in $data/pics, not 163"
    photos=$(find "$data/pics" -maxdepth 1 -name '*@2x.jpg' | wc -l)
    ((photos == 163)) || fail "$photos double-size demo photos in $data/pics, not 163"
    [[ -f $desktop ]] || fail "no launcher $desktop"
    grep -qx "Path=$prefix/share/tourelix" "$desktop" || fail "$desktop: $(grep '^Path=' "$desktop")"
    # Exec= names the installed program itself, quoted when its path holds a space.
    local exec=$prefix/bin/tourelix
    if [[ $prefix == *' '* ]]; then
        exec=\"$exec\"
    fi
    grep -qxF "Exec=$exec" "$desktop" || fail "$desktop: $(grep '^Exec=' "$desktop"), not Exec=$exec"
    command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (Debian package desktop-file-utils)"
    desktop-file-validate "$desktop" || fail "$desktop is not a valid launcher"
    [[ -f $root$prefix/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "no icon in $prefix"
    [[ -f $root$prefix/share/metainfo/$id.metainfo.xml ]] || fail "no metainfo in $prefix"
}

"$cmake" --install "$build" --prefix "$scratch/prefix with space" >/dev/null
check "" "$scratch/prefix with space"

# Staged as a package would be: files under DESTDIR, Path= naming the final place.
DESTDIR=$scratch/stage "$cmake" --install "$build" --prefix /opt/tourelix >/dev/null
check "$scratch/stage" /opt/tourelix
echo "install_check: both installs complete"
