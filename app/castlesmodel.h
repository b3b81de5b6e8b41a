#pragma once

#include "catalogue/castle.h"
#include "map/markroles.h"
#include "photos/cards.h"
#include "photos/credits.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The castles of a region's list as the map window shows them, one row a castle (nameless entries and repeats
// left out), for its list and its map alike: the name as Qt::DisplayRole, the card's description as
// Qt::AccessibleDescriptionRole, the place as Map::PlaceRole, and the roles below.
class CastlesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        KeyRole = Map::FirstFreeRole, // QByteArray: the name as the catalogue spells it
        CardRole,                     // CastleCard, none when the cards lack it
        CreditRole,                   // PhotoCredit, none when the credits lack it
        PhotoPathRole,                // QString: where its photo is, or would be
    };

    explicit CastlesModel(QObject *parent = nullptr);

    // The rows anew: a reset, after which no row is current.
    void setCastles(const TCastles &castles, const CastleCards &cards, const PhotoCredits &credits,
                    const QString &folder);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row of the castle `name`, or -1.
    int rowOf(const QByteArray &name) const;
    QByteArray name(int row) const;
    // Null when the row has none.
    const CastleCard *card(int row) const;
    const PhotoCredit *credit(int row) const;
    // How many rows have a place on the map.
    int placedCount() const;

private:
    struct Entry
    {
        QByteArray name;
        std::optional<CastleCard> card;
        std::optional<PhotoCredit> credit;
        QString description;
        QString photo;
    };
    QList<Entry> m_entries;
};
