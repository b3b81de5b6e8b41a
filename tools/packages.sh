# Sourced by the scripts: installPackages NAME... installs the Debian packages that are missing, with
# apt-get as root or through sudo, and otherwise says what to install and stops.
installPackages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "tourelix: installing ${missing[*]}"
    local sudo=()
    if [[ $(id -u) != 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "tourelix: these Debian packages are missing: ${missing[*]}" >&2
            echo "tourelix: install them as root (apt-get install ${missing[*]}) and run this again." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What building and testing the program needs (libqt6svg6 draws the window's icon).
buildPackages=(cmake ninja-build g++ qt6-base-dev qt6-translations-l10n libjpeg62-turbo-dev libqt6svg6 fonts-dejavu-core
    fonts-dejavu-extra desktop-file-utils appstream)
# What making the Debian package and checking it need, beside the build.
packagePackages=(dpkg-dev lintian)
