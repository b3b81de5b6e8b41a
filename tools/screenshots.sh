#!/usr/bin/env bash
# Makes the README's picture of "Photos des châteaux" (docs/photos-dialog.png): the dialog just after a
# download over the whole demo catalogue from the tests' stand-in for Wikidata and Commons, drawn off
# screen by the test that checks that run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TOURELIX_TARGETS="tst_photosdialog" "$root/tools/setup.sh"
cd "$root/build"
# On a desktop-sized screen: the offscreen platform's own is 800 × 600, which the dialog shrinks to fit.
TOURELIX_SCREENSHOT="$root/docs/photos-dialog.png" QT_QPA_PLATFORM="offscreen:configfile=$root/tools/screenshots.json" \
    tests/tst_photosdialog fullCatalogue
echo "$root/docs/photos-dialog.png"
