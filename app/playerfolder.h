#pragma once

#include <QString>

// The player's own quiz folder, $XDG_DATA_HOME/tourelix: the one the launcher plays, where real
// photos may replace the demo ones.
QString playerFolderPath();

// The bundled data folder (catalogue and demo photos) of the program in `programFolder`: the
// install prefix's share/tourelix, or the demo folder painted in a build tree. Empty when neither
// holds a catalogue.
QString bundledDataFolder(const QString &programFolder);

// Makes `folder` on first use, when it holds no catalogue yet: the demo photos of `bundled`, both
// sizes, then its catalogue, copied so that the player may change them. Nothing is written through a
// link. Throws Error, in French, naming the folder that could not be made and why.
void makePlayerFolder(const QString &folder, const QString &bundled);
