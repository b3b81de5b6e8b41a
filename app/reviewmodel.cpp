/*
 * Turns the record of a quiz into rows worked out once, in the constructor: texts, colours,
 * thumbnail, and what the map and the card need. Afterwards data() only looks values up, sending
 * the map's roles to markData, which depends on the row alone, and the others to cellData. Rows
 * copy what they use, so the record and the cards may change or go once the model is built. A
 * row's texts are indexed by Column, while views count sections; m_columns translates between the
 * two.
 */
#include "reviewmodel.h"

#include "castlecard.h"
#include "lcl/contrast.h"
#include "quiz/quizrecord.h"

#include <QBrush>

namespace {

using Outcome = AskedQuestion::Outcome;

// Tints that tell the rows apart at a glance, each with its own dark text so that they read in a
// light or a dark theme alike; the verdict's symbol says the same without colour.
const QColor WrongTint(0xff, 0xd6, 0xd6), RightTint(0xd4, 0xf4, 0xd4), NoPhotoTint(0xff, 0xf0, 0xc8);
// Ink for the verdict's cell only; the other cells of a tinted row are written in black.
const QColor WrongText(0xa0, 0x00, 0x00), RightText(0x00, 0x64, 0x00);

QString fromBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString header(ReviewModel::Column column)
{
    // No default, so that a compiler can warn of a column added without a title. Verdict takes the
    // return at the end, which also gives every path a value.
    switch (column) {
    case ReviewModel::Column::Number:
        return QStringLiteral("N°");
    case ReviewModel::Column::Player:
        return QStringLiteral("Joueur");
    case ReviewModel::Column::Photo:
        return QStringLiteral("Photo");
    case ReviewModel::Column::Given:
        return QStringLiteral("Réponse donnée");
    case ReviewModel::Column::Expected:
        return QStringLiteral("Bonne réponse");
    case ReviewModel::Column::Verdict:
        break;
    }
    return QStringLiteral("Verdict");
}

// The right answer as the row tells it: none while it can still be given.
QString expectedText(const AskedQuestion &question)
{
    switch (question.outcome) {
    case Outcome::Right:
    case Outcome::Wrong: {
        QString expected = fromBytes(question.expected);
        // The expected answer can differ from the castle's name, when the right choice was not
        // that name. The castle then follows in brackets, as "A (B)" for expected A and name B.
        if (question.expected != question.name)
            expected += QStringLiteral(" (%1)").arg(fromBytes(question.name));
        return expected;
    }
    case Outcome::NoPhoto:
        // A list shorter than its region is filled with nameless entries.
        return question.name.isEmpty() ? QStringLiteral("(entrée sans nom)") : fromBytes(question.name);
    case Outcome::Awaiting:
        break;
    }
    return QStringLiteral("—");
}

// A dash means that no answer was judged, as the photo failed or the question is still open;
// "(aucune)" means that one was judged with nothing chosen.
QString givenText(const AskedQuestion &question)
{
    if (question.outcome != Outcome::Right && question.outcome != Outcome::Wrong)
        return QStringLiteral("—");
    return question.given.isEmpty() ? QStringLiteral("(aucune)") : fromBytes(question.given);
}

} // namespace

ReviewModel::ReviewModel(const QuizRecord &record, const QStringList &names, const CastleCards &cards, QObject *parent)
    : QAbstractTableModel(parent)
{
    m_columns = {Column::Number, Column::Player, Column::Photo, Column::Given, Column::Expected, Column::Verdict};
    // Only the section goes; makeRow still fills the player's text, so the indices into a row's
    // texts do not shift.
    if (record.players() < 2)
        m_columns.removeOne(Column::Player);
    for (int index = 0; index < record.questions().size(); ++index)
        m_rows.append(makeRow(record, index, names, cards));
}

ReviewModel::Row ReviewModel::makeRow(const QuizRecord &record, int index, const QStringList &names,
                                      const CastleCards &cards) const
{
    const AskedQuestion &question = record.questions()[index];
    Row row;
    row.texts[int(Column::Number)] = QString::number(index + 1);
    // Players count from 1 and names from 0; value() gives an empty string where the list has no
    // such name.
    row.texts[int(Column::Player)] = names.value(question.player - 1);
    // Empty when there is a thumbnail, so that the cell shows the picture alone.
    row.texts[int(Column::Photo)] = question.thumbnail.isNull() ? QStringLiteral("pas de photo") : QString();
    row.texts[int(Column::Given)] = givenText(question);
    row.texts[int(Column::Expected)] = expectedText(question);
    if (!question.thumbnail.isNull())
        row.thumbnail = QPixmap::fromImage(question.thumbnail);
    setVerdict(row, question.outcome);
    // The question on screen keeps its castle to itself: no card, no mark, no name in a tool tip.
    if (question.outcome != Outcome::Awaiting && !question.name.isEmpty())
        setCastle(row, question, record.players() == 2 ? names.value(question.player - 1) : QString(), cards);
    return row;
}

// Sets the verdict's text, the colours and the kind of mark. An open question gets no tint, and
// this keeps its row plain although wholeRowTinted becomes true for it. Without a photo or an
// answer, the kind stays at the row's default.
void ReviewModel::setVerdict(Row &row, AskedQuestion::Outcome outcome)
{
    switch (outcome) {
    case Outcome::Right:
        row.texts[int(Column::Verdict)] = QStringLiteral("✔ Correcte");
        row.tint = RightTint;
        row.ink = RightText;
        row.kind = MarkKind::Right;
        break;
    case Outcome::Wrong:
        row.texts[int(Column::Verdict)] = QStringLiteral("✘ Fausse");
        row.tint = WrongTint;
        row.ink = WrongText;
        row.kind = MarkKind::Wrong;
        break;
    case Outcome::NoPhoto:
        row.texts[int(Column::Verdict)] = QStringLiteral("⚠ Photo non chargée");
        row.tint = NoPhotoTint;
        row.ink = Lcl::readableOn(row.tint);
        break;
    case Outcome::Awaiting:
        row.texts[int(Column::Verdict)] = QStringLiteral("… En attente de réponse");
        break;
    }
    // A mistake colours its whole row; otherwise only the verdict.
    row.wholeRowTinted = outcome != Outcome::Right;
}

// What the card and the map show of the castle asked; `player` labels its marks.
void ReviewModel::setCastle(Row &row, const AskedQuestion &question, const QString &player, const CastleCards &cards)
{
    row.castle = question.name;
    // Null when nothing is known of the castle: the row then keeps its name but has no card, and
    // so no place on the map.
    const CastleCard *card = findCard(cards, question.name);
    if (card)
        row.card = *card;
    // Said after the cell as the row is chosen, as the card beside the table shows it.
    row.description = castleDescription(card);
    row.label = player;
    // A wrong answer that names a castle with a place marks it too, with a line to the right one.
    const CastleCard *given = question.outcome != Outcome::Wrong || question.given == question.name
                                  ? nullptr
                                  : findCard(cards, question.given);
    if (given && given->place) {
        // Reached only for a wrong answer that names another castle whose place is known.
        // Otherwise linkedPlace stays unset and the map gets no second place for this row.
        row.linkedPlace = *given->place;
        row.linkedName =
            QStringLiteral("%1 : répondu au lieu de %2").arg(fromBytes(question.given), fromBytes(question.name));
        row.linkedDescription = castleDescription(given);
    }
}

// Zero under a valid parent, as Qt expects of a flat table: its cells have no children. The same
// holds for the columns.
int ReviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReviewModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is invalid, out of range or of another model before it reaches m_rows
    // and m_columns, which do not check it themselves.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    if (role >= Map::NameRole && role < Map::FirstFreeRole)
        return markData(row, role);
    return cellData(row, m_columns[index.column()], role);
}

QVariant ReviewModel::cellData(const Row &row, Column column, int role) const
{
    // A right answer tints its verdict only, a wrong one or a missing photo the whole row, and an
    // open question nothing, as its tint is invalid.
    const bool tinted = row.tint.isValid() && (row.wholeRowTinted || column == Column::Verdict);
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[int(column)];
    case Qt::DecorationRole:
        return column == Column::Photo && !row.thumbnail.isNull() ? QVariant(row.thumbnail) : QVariant();
    case Qt::AccessibleTextRole:
        // The photo's cell has no text when it shows a picture, so a screen reader is given the
        // question's number instead.
        return column == Column::Photo && !row.thumbnail.isNull()
                   ? QVariant(QStringLiteral("Photo de la question %1").arg(row.texts[int(Column::Number)]))
                   : QVariant();
    case Qt::AccessibleDescriptionRole:
        return row.description;
    case Qt::TextAlignmentRole:
        return column == Column::Number ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::BackgroundRole:
        return tinted ? QVariant(QBrush(row.tint)) : QVariant();
    case Qt::ForegroundRole:
        // A tinted cell sets its own text colour: the light text of a dark theme would hardly show
        // on these pale tints.
        return tinted ? QVariant(QBrush(column == Column::Verdict ? row.ink : QColor(Qt::black))) : QVariant();
    default:
        return {};
    }
}

QVariant ReviewModel::markData(const Row &row, int role) const
{
    switch (role) {
    case Map::NameRole:
        return fromBytes(row.castle);
    case Map::PlaceRole:
        // An invalid variant stands for "no place", whether the card is missing or has none; a
        // default place would look like a real one.
        return row.card && row.card->place ? QVariant::fromValue(*row.card->place) : QVariant();
    case Map::KindRole:
        return int(row.kind);
    case Map::LabelRole:
        return row.label;
    case Map::LinkedPlaceRole:
        return row.linkedPlace ? QVariant::fromValue(*row.linkedPlace) : QVariant();
    case Map::LinkedNameRole:
        return row.linkedName;
    case Map::LinkedDescriptionRole:
        return row.linkedDescription;
    default:
        return {};
    }
}

QVariant ReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers, other roles and sections out of range go to the base class, so m_columns is
    // indexed only within its bounds.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return header(m_columns[section]);
}

Qt::ItemFlags ReviewModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Any row is accepted, -1 included, as showCurrent passes the current row unchecked. Empty also
// for an open question or a nameless entry.
QByteArray ReviewModel::castle(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].castle : QByteArray();
}

// Points into the model's own row, so it must not be used after the model is gone. Null for a row
// out of range or a castle without a card.
const CastleCard *ReviewModel::card(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].card ? &*m_rows[row].card : nullptr;
}
