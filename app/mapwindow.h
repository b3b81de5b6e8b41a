#pragma once

#include "catalogue/castle.h"
#include "catalogue/regions.h"
#include "photos/cards.h"
#include "photos/credits.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CastleCardView;
class CastlesModel;
class MapView;
class PlacingPane;
class QFileSystemWatcher;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;

// "Carte des châteaux": the map of the region the quiz plays, the list of its castles beside it, and the card
// of the castle chosen in either. Reads the folder's cards and credits as it opens, and again when asked or when
// they change on disk, whoever writes them; modeless.
class TfMap : public QDialog
{
    Q_OBJECT

public:
    // `castles`: the region's list, nameless entries and repeats left out here.
    TfMap(const QString &folder, RegionId region, const TCastles &castles, QWidget *parent = nullptr);

    RegionId region() const { return m_region; }
    // Reads the folder's cards and credits, again when asked, and places the castles that have a place; the castle
    // chosen stays chosen.
    void load();
    // Chooses the castle `name` in the list, its mark and its card, as the player would; nothing for a castle
    // the list lacks.
    void showCastle(const QByteArray &name);
    // Where "Placer les châteaux" takes the players' names from as a round starts: one name, or two.
    void setPlayerNames(std::function<QStringList()> names) { m_playerNames = std::move(names); }
    // Another region's map and list; the castle chosen stays chosen when the list holds it.
    void showRegion(RegionId region, const TCastles &castles);

    QLabel *stHint, *stProblems, *stMapCredit;
    // The list and the map are two views of one model, with one selection: the current row is the castle chosen.
    CastlesModel *castles() const { return m_model; }
    QListView *lbCastles;
    MapView *mvMap;
    QPushButton *btShowAll;
    QPushButton *btDownload; // shown while no castle has a place
    CastleCardView *fcCard;
    QPushButton *btPlace;
    QStackedWidget *skSide; // the card, or the round
    PlacingPane *pnPlacing;

signals:
    // "Télécharger les photos réelles" was clicked: the photos window fetches the cards with the photos.
    void downloadRequested();

private:
    void createWidgets();
    void createLayout();
    void connectSignals();
    void createWatcher();
    void fillModel();
    void showHint();
    void chooseRow(int row);
    void showCurrent();
    // "Placer les châteaux": a round over the castles of the list that have a place.
    void startPlacing();
    void endPlacing();
    void watchFiles();
    void filesChanged();
    // What tells a change of the cards or credits file without reading it.
    QString filesStamp() const;

    QString m_folder;
    RegionId m_region;
    TCastles m_castles;
    CastleCards m_cards;
    PhotoCredits m_credits;
    CastlesModel *m_model;
    std::function<QStringList()> m_playerNames;
    QString m_stamp;
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;
};
