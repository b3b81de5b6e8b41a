#!/usr/bin/env bash
# Installs the build into scratch prefixes and checks that the program, its data folder and the
# launcher files land where the desktop looks for them, with Exec= naming the installed program and
# its player's folder, and no Path=.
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
    ! grep -q '^Path=' "$desktop" || fail "$desktop: $(grep '^Path=' "$desktop")"
    # Exec= names the installed program itself, quoted when its path holds a space.
    local exec=$prefix/bin/tourelix
    if [[ $prefix == *' '* ]]; then
        exec=\"$exec\"
    fi
    grep -qxF "Exec=$exec --player-folder" "$desktop" ||
        fail "$desktop: $(grep '^Exec=' "$desktop"), not Exec=$exec --player-folder"
    command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (Debian package desktop-file-utils)"
    desktop-file-validate "$desktop" || fail "$desktop is not a valid launcher"
    [[ -f $root$prefix/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "no icon in $prefix"
    [[ -f $root$prefix/share/metainfo/$id.metainfo.xml ]] || fail "no metainfo in $prefix"
}

"$cmake" --install "$build" --prefix "$scratch/prefix with space" >/dev/null
check "" "$scratch/prefix with space"
# The installed program finds its data in the prefix and makes the player's folder from it before the
# window opens; it is stopped once the catalogue, copied last, is there (a sanitizer build takes a while
# to copy 326 photos).
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=$scratch/home "$scratch/prefix with space/bin/tourelix" \
    --player-folder >/dev/null 2>&1 &
program=$!
for _ in $(seq 600); do
    [[ -e $scratch/home/tourelix/castles.txt ]] || ! kill -0 "$program" 2>/dev/null && break
    sleep 0.2
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
cmp -s "$scratch/home/tourelix/castles.txt" "$build/demo/castles.txt" || fail "no player's folder made from the prefix"
[[ $(find "$scratch/home/tourelix/pics" -name '*.jpg' | wc -l) == 326 ]] || fail "no demo photos in the player's folder"

# Staged as a package would be: files under DESTDIR, Exec= naming the final place.
DESTDIR=$scratch/stage "$cmake" --install "$build" --prefix /opt/tourelix >/dev/null
check "$scratch/stage" /opt/tourelix
echo "install_check: both installs complete"
