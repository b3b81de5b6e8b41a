#!/usr/bin/env bash
# The Debian package, as CPack makes it from the build folder.
# Usage: package_check.sh build <cpack> <build folder> <output folder>
#            makes the package into <output folder> (the fixture of the check below);
#        package_check.sh check <output folder> <app id> <version>
#            inspects it: control fields, dependencies, files, launcher, manual pages, and lintian when
#            installed.
set -euo pipefail
fail() {
    echo "package_check: $*" >&2
    exit 1
}

if [[ $1 == build ]]; then
    cpack=$2 build=$3 out=$4
    rm -rf "$out"
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
    exit 0
fi

out=$2 id=$3 version=$4
debs=("$out"/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    fail "no single package in $out: ${debs[*]}"
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "tourelix_${version}_$arch.deb" ]] || fail "$deb is not named tourelix_${version}_$arch.deb"
[[ $(dpkg-deb -f "$deb" Package) == tourelix ]] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version: $(dpkg-deb -f "$deb" Version), not $version"
[[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"

# Dependencies: the libraries found by dpkg-shlibdeps, what no link reveals, and nothing of the build.
depends=$(dpkg-deb -f "$deb" Depends)
mapfile -t names < <(tr ',|' '\n' <<<"$depends" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | sed '/^$/d')
has() {
    local name
    for name in "${names[@]}"; do
        [[ $name == "$1" ]] && return 0
    done
    return 1
}
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libjpeg62-turbo; do
    has "$library" || fail "Depends: lacks $library, so dpkg-shlibdeps did not run (Debian package dpkg-dev): $depends"
done
for runtime in qt6-qpa-plugins qt6-translations-l10n libqt6svg6 fonts-dejavu-core fonts-dejavu-extra; do
    has "$runtime" || fail "Depends: lacks $runtime: $depends"
done
for name in "${names[@]}"; do
    case $name in
    *-dev | *-dev:* | *-dev-tools | *-dev-bin | g++* | gcc* | cpp* | clang* | cmake* | ninja-build | make | lintian)
        fail "Depends: $name is a build-time package" ;;
    esac
done

# Files: everything under /usr, and what the desktop and the player look for.
mapfile -t files < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)
for file in "${files[@]}"; do
    [[ $file == ./ || $file == ./usr/* ]] || fail "$file is outside /usr"
done
contains() {
    local file
    for file in "${files[@]}"; do
        [[ $file == "$1" ]] && return 0
    done
    return 1
}
required=(
    ./usr/bin/tourelix ./usr/bin/tourelix-photos
    "./usr/share/applications/$id.desktop" "./usr/share/icons/hicolor/scalable/apps/$id.svg"
    "./usr/share/metainfo/$id.metainfo.xml" ./usr/share/tourelix/castles.txt
    ./usr/share/man/man1/tourelix.1.gz ./usr/share/man/man1/tourelix-photos.1.gz
    ./usr/share/man/fr/man1/tourelix.1.gz ./usr/share/man/fr/man1/tourelix-photos.1.gz
    ./usr/share/doc/tourelix/copyright ./usr/share/doc/tourelix/changelog.gz
)
for file in "${required[@]}"; do
    contains "$file" || fail "no $file in the package"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
castles=$(grep -c . "$root/usr/share/tourelix/castles.txt")
# Each castle's photo and its double-size file for dense screens.
photoCount=$(find "$root/usr/share/tourelix/pics" -maxdepth 1 -name '*.jpg' ! -name '*@2x.jpg' | wc -l)
((photoCount == castles)) || fail "$photoCount demo photos for $castles castles"
doubleCount=$(find "$root/usr/share/tourelix/pics" -maxdepth 1 -name '*@2x.jpg' | wc -l)
((doubleCount == castles)) || fail "$doubleCount double-size demo photos for $castles castles"
desktop=$root/usr/share/applications/$id.desktop
grep -qx 'Exec=/usr/bin/tourelix --player-folder' "$desktop" || fail "launcher: $(grep '^Exec=' "$desktop")"
! grep -q '^Path=' "$desktop" || fail "launcher: $(grep '^Path=' "$desktop")"
zcat "$root/usr/share/doc/tourelix/changelog.gz" | sed -n 1p | grep -q "^tourelix ($version) " ||
    fail "the changelog's last entry is not for version $version: add one in data/package/changelog"
for page in man1/tourelix.1.gz man1/tourelix-photos.1.gz fr/man1/tourelix.1.gz fr/man1/tourelix-photos.1.gz; do
    zcat "$root/usr/share/man/$page" | sed -n 1p | grep -q "\"Tourelix $version\"" ||
        fail "$page does not name version $version in its header"
done
head -n 1 "$root/usr/share/doc/tourelix/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"

# The manual pages of tourelix-photos name every subcommand and option its own help lists.
photos=$root/usr/bin/tourelix-photos
[[ $("$photos" --version) == "tourelix-photos $version" ]] || fail "tourelix-photos --version: $("$photos" --version)"
mapfile -t subcommands < <("$photos" --help | sed -n '/^Commandes/,/^$/p' | sed -En 's/^  ([a-z]+) .*/\1/p')
((${#subcommands[@]} > 0)) || fail "no subcommand in tourelix-photos --help"
for page in man1/tourelix-photos.1.gz fr/man1/tourelix-photos.1.gz; do
    text=$(zcat "$root/usr/share/man/$page" | sed 's/\\-/-/g')
    for subcommand in "${subcommands[@]}"; do
        grep -q "^\.BR $subcommand " <<<"$text" || fail "$page does not describe the subcommand $subcommand"
        for option in $("$photos" "$subcommand" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z-]+' | sort -u); do
            grep -qE -- "(^|[ \"])$option([ \",]|$)" <<<"$text" ||
                fail "$page does not name the option $option of $subcommand"
        done
    done
done

# lintian, when installed: no error, and no warning but those the README lists with their reasons.
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" || fail "lintian finds faults in $deb"
else
    echo "package_check: lintian is not installed (Debian package lintian): skipped"
fi
echo "package_check: $deb is complete"
