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
// of the castle chosen in either. Reads the folder's cards and credits once, as it opens; modeless.
class TfMap : public QDialog
{
    Q_OBJECT

public:
    // `castles`: the region's list, nameless entries and repeats left out here.
    TfMap(const QString &folder, RegionId region, const TCastles &castles, QWidget *parent = nullptr);

    RegionId region() const { return m_region; }

    QLabel *stHint, *stProblems, *stMapCredit;
    QListWidget *lbCastles;
    MapView *mvMap;
    QPushButton *btShowAll;
    CastleCardView *fcCard;

private:
    void chooseRow(int row);

    QString m_folder;
    RegionId m_region;
    CastleCards m_cards;
    PhotoCredits m_credits;
    QList<QByteArray> m_names; // by row of the list
    QList<int> m_markOfRow;    // -1 for a castle without a place
    QList<int> m_rowOfMark;
};
