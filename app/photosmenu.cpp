#include "mapwindow.h"
#include "photosdialog.h"
#include "tourelix.h"

#include <QDir>

void TfTourelix::mFilePhotosClick()
{
    // Beside the quiz, not over it: the quiz goes on while photos arrive.
    if (!m_photos)
        m_photos = new TfPhotos(QDir::currentPath(), m_photoServices, this);
    else if (!m_photos->isWorking())
        m_photos->refresh();
    m_photos->show();
    m_photos->raise();
    m_photos->activateWindow();
}

void TfTourelix::mFileMapClick()
{
    // The region the quiz plays, as "QUIZ: …" names it; a window open on another one gives way.
    const RegionInfo *played = findRegion(sRegion);
    const RegionId id = played ? static_cast<RegionId>(played - Regions.data()) : RegionId::All;
    if (m_map && m_map->region() != id)
        m_map->close();
    if (!m_map) {
        m_map = new TfMap(QDir::currentPath(), id, aCastles, this);
        m_map->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_map->show();
    m_map->raise();
    m_map->activateWindow();
}

TfMap *TfTourelix::mapWindow() const
{
    return m_map;
}
