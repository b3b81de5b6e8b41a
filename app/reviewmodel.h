#pragma once

#include "geo/geopoint.h"
#include "map/markroles.h"
#include "photos/cards.h"
#include "quiz/quizrecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

// The questions of a quiz as "Bilan du quiz" shows them, one row a question: its number, the player (with two
// players only), the photo, the answer given, the right one and the verdict, tinted by the verdict, each cell
// followed by the castle's description for a screen reader. For the map beside the table, each row whose castle
// has a place gives the Map::MarkRole roles: a right or wrong answer's mark, the player's label with two players,
// and a wrong answer naming a castle with a place as the row's linked place. The question awaiting its answer
// keeps its castle to itself: no name, no place, no card. It copies what it shows.
class ReviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Column { Number, Player, Photo, Given, Expected, Verdict };

    // `names`: the players' names as their fields show them; `cards`: what is known of the castles.
    ReviewModel(const QuizRecord &record, const QStringList &names, const CastleCards &cards,
                QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Where `column` shows, or -1: a screen reader counts the columns of the model, so one not shown is none.
    int columnOf(Column column) const { return int(m_columns.indexOf(column)); }
    // The castle of `row`, empty while its answer is awaited; its card, or null.
    QByteArray castle(int row) const;
    const CastleCard *card(int row) const;

private:
    struct Row
    {
        QString texts[6]; // by Column
        QPixmap thumbnail;
        QColor tint, ink;
        bool wholeRowTinted = false;
        QByteArray castle;
        std::optional<CastleCard> card;
        QString description;
        MarkKind kind = MarkKind::Plain;
        QString label;
        std::optional<GeoPoint> linkedPlace;
        QString linkedName, linkedDescription;
    };
    Row makeRow(const QuizRecord &record, int index, const QStringList &names, const CastleCards &cards) const;
    static void setVerdict(Row &row, AskedQuestion::Outcome outcome);
    static void setCastle(Row &row, const AskedQuestion &question, const QString &player, const CastleCards &cards);
    QVariant cellData(const Row &row, Column column, int role) const;
    QVariant markData(const Row &row, int role) const;

    QList<Column> m_columns;
    QList<Row> m_rows;
};
