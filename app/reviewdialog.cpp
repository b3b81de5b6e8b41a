#include "reviewdialog.h"

#include "castlecard.h"
#include "lcl/contrast.h"
#include "map/mapview.h"
#include "quiz/quizlogic.h"
#include "quiz/quizrecord.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { Number, Player, Photo, Given, Expected, Verdict, ColumnCount };

// Tints that tell the rows apart at a glance, each with its own dark text so that they read in a
// light or a dark theme alike; the verdict's symbol says the same without colour.
const QColor WrongTint(0xff, 0xd6, 0xd6), RightTint(0xd4, 0xf4, 0xd4), NoPhotoTint(0xff, 0xf0, 0xc8);
const QColor WrongText(0xa0, 0x00, 0x00), RightText(0x00, 0x64, 0x00);

QString fromBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The map and the card beside the table: their room is what the table leaves, so they ask little of it and the
// dialog's wish stays within any screen.
class SidePane : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QWidget::sizeHint().boundedTo({320, 360}); }
};

} // namespace

QString rightAnswersText(int right, int counted)
{
    return QStringLiteral("%1 %2 sur %3")
        .arg(right)
        .arg(right > 1 ? QStringLiteral("bonnes réponses") : QStringLiteral("bonne réponse"))
        .arg(counted);
}

TfReview::TfReview(const QuizRecord &record, const QStringList &names, const QString &noReplay, RegionId region,
                   const CastleCards &cards, QWidget *parent)
    : QDialog(parent), m_cards(cards)
{
    setObjectName(QStringLiteral("fReview"));
    setWindowTitle(QStringLiteral("Bilan du quiz"));

    tbReview = new QTableWidget(this);
    tbReview->setObjectName(QStringLiteral("tbReview"));
    tbReview->setAccessibleName(QStringLiteral("Questions du quiz"));
    // Tab leaves the table, as in any dialog: the arrows move between its cells.
    tbReview->setTabKeyNavigation(false);
    fillRows(record, names);
    mvMap = new MapView(this);
    mvMap->setObjectName(QStringLiteral("mvMap"));
    mvMap->setRegion(region);
    btShowAll = showAllButton(mvMap, this);
    fcCard = new CastleCardView(CastleCardView::Style::Compact, this);
    placeMarks(record, names);
    connect(tbReview, &QTableWidget::currentCellChanged, this, [this](int row) { chooseRow(row); });
    connect(mvMap, &MapView::markChosen, this, [this](int mark) {
        if (const int row = m_rowOfMark.value(mark, -1); row >= 0)
            tbReview->selectRow(row);
    });

    const auto label = [this](const char *name) {
        auto *control = new QLabel(this);
        control->setObjectName(QLatin1String(name));
        control->setTextFormat(Qt::PlainText);
        return control;
    };
    stScore1 = label("stScore1");
    stScore2 = label("stScore2");
    QLabel *const scores[] = {stScore1, stScore2};
    for (int player = 1; player <= 2; ++player) {
        QLabel *score = scores[player - 1];
        if (player > record.players()) {
            score->hide();
            continue;
        }
        const PlayerTally tally = record.tally(player);
        const QString who = record.players() == 1 ? QStringLiteral("Score") : names.value(player - 1);
        score->setText(tally.counted == 0 ? QStringLiteral("%1 : pas encore de réponse").arg(who)
                                          : QStringLiteral("%1 : %2 — %3")
                                                .arg(who, scoreText(tally.right, tally.counted),
                                                     rightAnswersText(tally.right, tally.counted)));
    }
    stResult = label("stResult");
    const bool decided = record.players() == 2 && record.finished();
    if (decided) {
        const int leader = record.leader();
        stResult->setText(
            leader == 0 ? QStringLiteral("Égalité : %1 et %2 ont le même score.").arg(names.value(0), names.value(1))
                        : QStringLiteral("%1 a gagné !").arg(names.value(leader - 1)));
        QFont bold = stResult->font();
        bold.setBold(true);
        stResult->setFont(bold);
    }
    stResult->setVisible(decided);
    stReplay = label("stReplay");
    stReplay->setText(noReplay);
    stReplay->setWordWrap(true);
    stReplay->setVisible(!noReplay.isEmpty());
    stProblems = label("stProblems");
    stProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stProblems->hide();

    btReplay = new QPushButton(QStringLiteral("Rejouer les erreurs"), this);
    btReplay->setObjectName(QStringLiteral("btReplay"));
    btReplay->setEnabled(noReplay.isEmpty());
    btClose = new QPushButton(QStringLiteral("Fermer"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btReplay, &QPushButton::clicked, this, [this] {
        accept();
        emit replayRequested();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btReplay);
    buttons->addStretch();
    buttons->addWidget(btClose);
    // The table keeps most of the width; the map and the card share the rest, one over the other.
    auto *side = new SidePane(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(mvMap, 1);
    auto *underMap = new QHBoxLayout;
    underMap->addWidget(btShowAll);
    underMap->addStretch();
    // The borders' licence asks for their source to be named where they are shown.
    auto *mapCredit = new QLabel(QStringLiteral("Carte : © les contributeurs d'OpenStreetMap"), side);
    mapCredit->setObjectName(QStringLiteral("stMapCredit"));
    mapCredit->setTextFormat(Qt::PlainText);
    underMap->addWidget(mapCredit);
    sideLayout->addLayout(underMap);
    sideLayout->addWidget(fcCard);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("spReview"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tbReview);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(stScore1);
    layout->addWidget(stScore2);
    layout->addWidget(stResult);
    layout->addWidget(stReplay);
    layout->addWidget(stProblems);
    layout->addLayout(buttons);
    // Within the screen, frame and all.
    resize(QSize(1040, 560).boundedTo(screen()->availableGeometry().size() * 9 / 10));
    splitter->setSizes({width() * 3 / 5, width() * 2 / 5});
    btClose->setFocus();
}

void TfReview::fillRows(const QuizRecord &record, const QStringList &names)
{
    using Outcome = AskedQuestion::Outcome;
    const QList<AskedQuestion> &questions = record.questions();
    tbReview->setColumnCount(ColumnCount);
    tbReview->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Joueur"), QStringLiteral("Photo"),
                                         QStringLiteral("Réponse donnée"), QStringLiteral("Bonne réponse"),
                                         QStringLiteral("Verdict")});
    tbReview->setRowCount(int(questions.size()));
    tbReview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbReview->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbReview->verticalHeader()->hide();
    tbReview->setIconSize(QuizRecord::ThumbnailSize);
    tbReview->setWordWrap(true);

    for (int row = 0; row < questions.size(); ++row) {
        const AskedQuestion &question = questions[row];
        const bool judged = question.outcome == Outcome::Right || question.outcome == Outcome::Wrong;
        QString expected = QStringLiteral("—"), verdict;
        QColor tint, ink;
        switch (question.outcome) {
        case Outcome::Right:
            verdict = QStringLiteral("✔ Correcte");
            tint = RightTint;
            ink = RightText;
            break;
        case Outcome::Wrong:
            verdict = QStringLiteral("✘ Fausse");
            tint = WrongTint;
            ink = WrongText;
            break;
        case Outcome::NoPhoto:
            verdict = QStringLiteral("⚠ Photo non chargée");
            tint = NoPhotoTint;
            ink = Lcl::readableOn(tint);
            // A list shorter than its region is filled with nameless entries.
            expected = question.name.isEmpty() ? QStringLiteral("(entrée sans nom)") : fromBytes(question.name);
            break;
        case Outcome::Awaiting: // its answer is not told while it can still be given
            verdict = QStringLiteral("… En attente de réponse");
            break;
        }
        if (judged) {
            expected = fromBytes(question.expected);
            if (question.expected != question.name)
                expected += QStringLiteral(" (%1)").arg(fromBytes(question.name));
        }
        const QString given = !judged
                                  ? QStringLiteral("—")
                                  : (question.given.isEmpty() ? QStringLiteral("(aucune)") : fromBytes(question.given));

        auto *photo = cell(question.thumbnail.isNull() ? QStringLiteral("pas de photo") : QString());
        if (!question.thumbnail.isNull()) {
            photo->setData(Qt::DecorationRole, QPixmap::fromImage(question.thumbnail));
            photo->setData(Qt::AccessibleTextRole, QStringLiteral("Photo de la question %1").arg(row + 1));
        }
        QTableWidgetItem *const items[ColumnCount] = {cell(QString::number(row + 1)),
                                                      cell(names.value(question.player - 1)),
                                                      photo,
                                                      cell(given),
                                                      cell(expected),
                                                      cell(verdict)};
        items[Number]->setTextAlignment(Qt::AlignCenter);
        // Said after the cell as the row is chosen, as the card beside the table shows it.
        const QString description = question.outcome == Outcome::Awaiting || question.name.isEmpty()
                                        ? QString()
                                        : castleDescription(findCard(m_cards, question.name));
        for (int column = 0; column < ColumnCount; ++column) {
            items[column]->setData(Qt::AccessibleDescriptionRole, description);
            // A mistake colours its whole row; otherwise only the verdict.
            const bool coloured = tint.isValid() && (question.outcome != Outcome::Right || column == Verdict);
            if (coloured) {
                items[column]->setBackground(tint);
                items[column]->setForeground(column == Verdict ? ink : QColor(Qt::black));
            }
            tbReview->setItem(row, column, items[column]);
        }
    }
    // The answers share what the other columns leave, wrapped rather than scrolled sideways.
    QHeaderView *header = tbReview->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Given, QHeaderView::Stretch);
    header->setSectionResizeMode(Expected, QHeaderView::Stretch);
    tbReview->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Removed rather than hidden: a screen reader counts the columns of the model, shown or not.
    if (record.players() < 2)
        tbReview->removeColumn(Player);
}

// Each castle asked at its place, right and wrong answers told apart by shape; a wrong answer that names a castle
// with a place marks it too, with a line to the right one. With two players, each mark says whose answer it is.
void TfReview::placeMarks(const QuizRecord &record, const QStringList &names)
{
    using Outcome = AskedQuestion::Outcome;
    QList<MapMark> marks;
    QList<MapLink> links;
    for (const AskedQuestion &question : record.questions()) {
        const int row = int(m_names.size());
        // The question on screen keeps its castle to itself: no card, no mark, no name in a tool tip.
        const bool awaiting = question.outcome == Outcome::Awaiting;
        m_names.append(awaiting ? QByteArray() : question.name);
        const CastleCard *card = m_names.last().isEmpty() ? nullptr : findCard(m_cards, question.name);
        if (!card || !card->place) {
            m_markOfRow.append(-1);
            continue;
        }
        const MarkKind kind = question.outcome == Outcome::Right   ? MarkKind::Right
                              : question.outcome == Outcome::Wrong ? MarkKind::Wrong
                                                                   : MarkKind::Plain;
        const QString who = record.players() == 2 ? names.value(question.player - 1) : QString();
        const QString name = fromBytes(question.name);
        m_markOfRow.append(int(marks.size()));
        m_rowOfMark.append(row);
        marks.append({name, card->place->latitude, card->place->longitude, kind, castleDescription(card), who});
        const CastleCard *given = question.outcome != Outcome::Wrong || question.given == question.name
                                      ? nullptr
                                      : findCard(m_cards, question.given);
        if (!given || !given->place)
            continue;
        links.append({int(marks.size()), m_markOfRow.last()});
        m_rowOfMark.append(row);
        const QString mistake = QStringLiteral("%1 : répondu au lieu de %2").arg(fromBytes(question.given), name);
        marks.append(
            {mistake, given->place->latitude, given->place->longitude, MarkKind::Plain, castleDescription(given), who});
    }
    mvMap->setMarks(marks);
    mvMap->setLinks(links);
}

void TfReview::chooseRow(int row)
{
    const QByteArray name = m_names.value(row);
    if (name.isEmpty())
        fcCard->clear();
    else
        fcCard->showCastle(name, findCard(m_cards, name), nullptr, QString());
    mvMap->setChosen(m_markOfRow.value(row, -1));
}
