#include "mapwindow.h"
#include "photosdialog.h"
#include "photowork.h"
#include "tourelix.h"

#include "lcl/error.h"
#include "lcl/widgets/dialogs.h"

#include <QDir>
#include <QLineEdit>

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
    const RegionInfo *played = findRegion(sRegion);
    const RegionId id = played ? static_cast<RegionId>(played - Regions.data()) : RegionId::All;
    if (m_map && m_map->region() != id)
        m_map->showRegion(id, aCastles);
    if (!m_map) {
        m_map = new TfMap(QDir::currentPath(), id, aCastles, this);
        m_map->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_map, &TfMap::downloadRequested, this, [this] { Lcl::runGuarded([this] { mapDownloadClick(); }); });
        connect(this, &TfTourelix::castleShown, m_map, &TfMap::showCastle);
        // Read as a round starts: the names may change while the window is open.
        m_map->setPlayerNames([this] {
            const auto name = [](const QLineEdit *field, int player) {
                return field->text().isEmpty() ? QStringLiteral("Joueur %1").arg(player)
                                               : Lcl::shownName(field->text(), Lcl::MaxShownPlayerLength);
            };
            QStringList names{name(edName1, 1)};
            if (iPlayers == 2)
                names << name(edName2, 2);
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
        m_map->readFolder();
}

TfMap *TfTourelix::mapWindow() const
{
    return m_map;
}
