#include "castlesmodel.h"

#include "castlecard.h"
#include "catalogue/photopath.h"

#include <QSet>

CastlesModel::CastlesModel(QObject *parent) : QAbstractListModel(parent) {}

void CastlesModel::setCastles(const TCastles &castles, const CastleCards &cards, const PhotoCredits &credits,
                              const QString &folder)
{
    beginResetModel();
    m_entries.clear();
    QSet<QByteArray> seen;
    for (const TCastle &castle : castles) {
        if (castle.Name.isEmpty() || seen.contains(castle.Name))
            continue;
        seen.insert(castle.Name);
        Entry entry{castle.Name, {}, {}, {}, photoPath(folder, castle.Name)};
        if (const CastleCard *card = findCard(cards, castle.Name))
            entry.card = *card;
        if (const PhotoCredit *credit = findCredit(credits, castle.Name))
            entry.credit = *credit;
        entry.description = castleDescription(entry.card ? &*entry.card : nullptr);
        m_entries.append(entry);
    }
    endResetModel();
}

int CastlesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CastlesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(entry.name);
    case Qt::AccessibleDescriptionRole:
        // Said after the name as the list or the map chooses the castle.
        return entry.description;
    case Map::PlaceRole:
        return entry.card && entry.card->place ? QVariant::fromValue(*entry.card->place) : QVariant();
    case KeyRole:
        return entry.name;
    case CardRole:
        return entry.card ? QVariant::fromValue(*entry.card) : QVariant();
    case CreditRole:
        return entry.credit ? QVariant::fromValue(*entry.credit) : QVariant();
    case PhotoPathRole:
        return entry.photo;
    default:
        return {};
    }
}

int CastlesModel::rowOf(const QByteArray &name) const
{
    if (name.isEmpty())
        return -1;
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].name == name)
            return row;
    return -1;
}

QByteArray CastlesModel::name(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries[row].name : QByteArray();
}

const CastleCard *CastlesModel::card(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries[row].card ? &*m_entries[row].card : nullptr;
}

const PhotoCredit *CastlesModel::credit(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries[row].credit ? &*m_entries[row].credit : nullptr;
}

int CastlesModel::placedCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const Entry &entry) { return entry.card && entry.card->place; }));
}
