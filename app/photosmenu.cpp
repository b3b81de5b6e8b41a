#include "mapwindow.h"
#include "photosdialog.h"
#include "photowork.h"
#include "tourelix.h"

#include "lcl/error.h"
#include "lcl/widgets/dialogs.h"

#include <QDir>

void TfTourelix::mFilePhotosClick()
{
    // Beside the quiz, not over it: the quiz goes on while photos arrive.
    if (!m_photos) {
        m_photos = new TfPhotos(QDir::currentPath(), m_photoServices,
                                m_photosCommand.isEmpty() ? PhotoWork::besideProgram() : m_photosCommand, this);
        // Cards that arrive show on the map at once.
        connect(m_photos, &TfPhotos::workEnded, this, [this] { Lcl::runGuarded([this] { mapReadFolder(); }); });
    } else if (!m_photos->isWorking())
        m_photos->refresh();
    m_photos->show();
    m_photos->raise();
    m_photos->activateWindow();
}

void TfTourelix::mFileMapClick()
{
    // The region the quiz plays, as "QUIZ: …" names it; a window open on another one follows it.
    if (m_map && m_map->region() != m_region)
        m_map->showRegion(m_region, aCastles);
    if (!m_map) {
        m_map = new TfMap(QDir::currentPath(), m_region, aCastles, this);
        m_map->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_map, &TfMap::downloadRequested, this, [this] { Lcl::runGuarded([this] { mapDownloadClick(); }); });
        connect(this, &TfTourelix::castleShown, m_map, &TfMap::showCastle);
        // Read as a round starts: the names may change while the window is open.
        m_map->setPlayerNames([this] {
            QStringList names{shownPlayerName(1)};
            if (iPlayers == 2)
                names << shownPlayerName(2);
            return names;
        });
        // Closed, it is only deleted later: the next click must not show it again meanwhile.
        connect(m_map, &QDialog::finished, this, [this] { m_map = nullptr; });
    }
    m_map->show();
    m_map->raise();
    m_map->activateWindow();
}

void TfTourelix::mapDownloadClick()
{
    mFilePhotosClick();
    m_photos->fetchWhenReady();
}

void TfTourelix::mapReadFolder()
{
    if (m_map)
        m_map->load();
}

TfMap *TfTourelix::mapWindow() const
{
    return m_map;
}
