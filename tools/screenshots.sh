#!/usr/bin/env bash
# Makes the README's picture of "Photos des châteaux" (docs/photos-dialog.png): the dialog just after a
# download over the whole demo catalogue from the tests' stand-in for Wikidata and Commons, drawn off
# screen by the test that checks that run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TOURELIX_TARGETS="tst_photosdialog" "$root/tools/setup.sh"
cd "$root/build"
TOURELIX_SCREENSHOT="$root/docs/photos-dialog.png" QT_QPA_PLATFORM=offscreen tests/tst_photosdialog fullCatalogue
echo "$root/docs/photos-dialog.png"
