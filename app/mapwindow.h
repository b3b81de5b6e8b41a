#pragma once

#include "catalogue/castle.h"
#include "catalogue/regions.h"
#include "photos/cards.h"
#include "photos/credits.h"

#include <QDialog>
#include <QList>
#include <QString>

class CastleCardView;
class MapView;
class QLabel;
class QListWidget;
class QPushButton;

// "Carte des châteaux": the map of the region the quiz plays, the list of its castles beside it, and the card
// of the castle chosen in either. Reads the folder's cards and credits as it opens, and again when asked; modeless.
class TfMap : public QDialog
{
    Q_OBJECT

public:
    // `castles`: the region's list, nameless entries and repeats left out here.
    TfMap(const QString &folder, RegionId region, const TCastles &castles, QWidget *parent = nullptr);

    RegionId region() const { return m_region; }
    // Reads the folder's cards and credits again and places the castles that have a place.
    void readFolder();
    // Chooses the castle `name` in the list, its mark and its card, as the player would; nothing for a castle
    // the list lacks.
    void showCastle(const QByteArray &name);

    QLabel *stHint, *stProblems, *stMapCredit;
    QListWidget *lbCastles;
    MapView *mvMap;
    QPushButton *btShowAll;
    QPushButton *btDownload; // shown while no castle has a place
    CastleCardView *fcCard;

signals:
    // "Télécharger les photos réelles" was clicked: the photos window fetches the cards with the photos.
    void downloadRequested();

private:
    void showProblems(const QStringList &problems);
    void placeCastles();
    void chooseRow(int row);
    // Makes `row` the list's current one, as chosen on the map or in the quiz.
    void chooseInList(int row);

    QString m_folder;
    RegionId m_region;
    TCastles m_castles;
    CastleCards m_cards;
    PhotoCredits m_credits;
    QList<QByteArray> m_names; // by row of the list
    QList<int> m_markOfRow;    // -1 for a castle without a place
    QList<int> m_rowOfMark;
};
