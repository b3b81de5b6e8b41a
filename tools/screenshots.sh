#!/usr/bin/env bash
# Makes the README's pictures, drawn off screen by the tests that check what they show: "Photos des
# châteaux" (docs/photos-dialog.png) just after a download over the whole demo catalogue from the tests'
# stand-in for Wikidata and Commons, and "Carte des châteaux" on the demo folder with the cards of a few
# castles (docs/map-window.png), on Benelux, its dense areas in groups (docs/map-groups.png), and a round of
# "Placer les châteaux" on the demo folder after an answer (docs/map-round.png).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TOURELIX_TARGETS="tst_photosdialog tst_mapwindow tst_placing" "$root/tools/setup.sh"
cd "$root/build"
# On a desktop-sized screen: the offscreen platform's own is 800 × 600, which the dialog shrinks to fit.
TOURELIX_SCREENSHOT="$root/docs/photos-dialog.png" QT_QPA_PLATFORM="offscreen:configfile=$root/tools/screenshots.json" \
    tests/tst_photosdialog fullCatalogue
TOURELIX_SCREENSHOT="$root/docs/map-window.png" QT_QPA_PLATFORM="offscreen:configfile=$root/tools/screenshots.json" \
    tests/tst_mapwindow demoFolderWithCards
TOURELIX_SCREENSHOT="$root/docs/map-groups.png" QT_QPA_PLATFORM="offscreen:configfile=$root/tools/screenshots.json" \
    tests/tst_mapwindow denseAreasGrouped
TOURELIX_SCREENSHOT="$root/docs/map-round.png" QT_QPA_PLATFORM="offscreen:configfile=$root/tools/screenshots.json" \
    tests/tst_placing demoFolderRound
echo "$root/docs/photos-dialog.png"
echo "$root/docs/map-window.png"
echo "$root/docs/map-groups.png"
echo "$root/docs/map-round.png"
