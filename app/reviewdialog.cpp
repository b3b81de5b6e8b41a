/*
 * Builds the review of a quiz around a single ReviewModel, which feeds both the table and the map.
 * The two views share the table's selection model, so a choice in either one changes the current
 * row, and showCurrent then fills the card. Scores, result and the reason against a replay are
 * written once, in the constructor, and do not follow the record afterwards. A replay is only
 * asked for by signal, once the dialog has been accepted.
 */
#include "reviewdialog.h"

#include "castlecard.h"
#include "itemviews.h"
#include "lcl/widgets/dialogs.h"
#include "map/mapview.h"
#include "quiz/quizlogic.h"
#include "quiz/quizrecord.h"
#include "reviewmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The map and the card beside the table: their room is what the table leaves, so they ask little of it and the
// dialog's wish stays within any screen.
class SidePane : public QWidget
{
public:
    using QWidget::QWidget;
    // Caps the wish, not the size: a hint of 500 by 300 becomes 320 by 300, and the splitter may
    // still give the pane more.
    QSize sizeHint() const override { return QWidget::sizeHint().boundedTo({320, 360}); }
};

} // namespace

// French keeps the singular for 0 and 1: "0 bonne réponse sur 4", but "2 bonnes réponses sur 4".
QString rightAnswersText(int right, int counted)
{
    return QStringLiteral("%1 %2 sur %3")
        .arg(right)
        .arg(right > 1 ? QStringLiteral("bonnes réponses") : QStringLiteral("bonne réponse"))
        .arg(counted);
}

// The order matters: the model exists before createWidgets hands it to the views, and the widgets
// exist before anything fills, arranges or connects them.
TfReview::TfReview(const QuizRecord &record, const QStringList &names, const QString &noReplay, RegionId region,
                   const CastleCards &cards, QWidget *parent)
    : QDialog(parent), m_model(new ReviewModel(record, names, cards, this))
{
    setObjectName(QStringLiteral("fReview"));
    setWindowTitle(QStringLiteral("Bilan du quiz"));
    createWidgets(region);
    createTable();
    showScores(record, names);
    showResult(record, names);
    stReplay->setText(noReplay);
    stReplay->setVisible(!noReplay.isEmpty());
    // One string decides both: an empty `noReplay` enables the button and hides the label, any
    // other text does the reverse.
    btReplay->setEnabled(noReplay.isEmpty());
    createLayout();
    connectSignals();
    btClose->setFocus();
}

void TfReview::createWidgets(RegionId region)
{
    tbReview = new CastleTableView(this);
    tbReview->setObjectName(QStringLiteral("tbReview"));
    tbReview->setAccessibleName(QStringLiteral("Questions du quiz"));
    tbReview->setModel(m_model);
    mvMap = new MapView(this);
    mvMap->setObjectName(QStringLiteral("mvMap"));
    mvMap->setRegion(region);
    mvMap->setModel(m_model);
    // After the table's setModel, which gives the table a new selection model: shared any earlier,
    // the map would keep one that the table no longer uses.
    mvMap->setSelectionModel(tbReview->selectionModel());
    btShowAll = showAllButton(mvMap, this);
    fcCard = new CastleCardView(CastleCardView::Style::Compact, this);
    const auto label = [this](const char *name) {
        auto *control = new QLabel(this);
        control->setObjectName(QLatin1String(name));
        // Player names are typed freely, so the labels show them as they are rather than reading
        // them as rich text.
        control->setTextFormat(Qt::PlainText);
        return control;
    };
    stScore1 = label("stScore1");
    stScore2 = label("stScore2");
    stResult = label("stResult");
    stReplay = label("stReplay");
    stReplay->setWordWrap(true);
    stProblems = label("stProblems");
    stProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden unless the caller has problems to report: openReview passes them to
    // showProblemLine once the dialog is built.
    stProblems->hide();
    btReplay = new QPushButton(QStringLiteral("Rejouer les erreurs"), this);
    btReplay->setObjectName(QStringLiteral("btReplay"));
    btClose = new QPushButton(QStringLiteral("Fermer"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
}

void TfReview::createTable()
{
    // Tab leaves the table, as in any dialog: the arrows move between its cells.
    tbReview->setTabKeyNavigation(false);
    tbReview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbReview->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbReview->verticalHeader()->hide();
    tbReview->setIconSize(QuizRecord::ThumbnailSize);
    tbReview->setWordWrap(true);
    // The answers share what the other columns leave, wrapped rather than scrolled sideways.
    QHeaderView *header = tbReview->horizontalHeader();
    // This call sets all the columns, so the two exceptions must come after it.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Asked of the model because the position varies: the given answer is column 3 with two
    // players, but 2 with one, where the player's column is left out.
    header->setSectionResizeMode(m_model->columnOf(ReviewModel::Column::Given), QHeaderView::Stretch);
    header->setSectionResizeMode(m_model->columnOf(ReviewModel::Column::Expected), QHeaderView::Stretch);
    // Lets each row grow with its wrapped answers and its thumbnail.
    tbReview->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TfReview::showScores(const QuizRecord &record, const QStringList &names)
{
    QLabel *const scores[] = {stScore1, stScore2};
    for (int player = 1; player <= 2; ++player) {
        QLabel *score = scores[player - 1];
        // Players count from 1 while the labels and names count from 0. With one player the second
        // label is hidden and the first says "Score" instead of a name.
        if (player > record.players()) {
            score->hide();
            continue;
        }
        const PlayerTally tally = record.tally(player);
        const QString who = record.players() == 1 ? QStringLiteral("Score") : names.value(player - 1);
        // The texts go into one arg call, which replaces the markers in a single pass: a player
        // named "%2" is shown so, and not taken for a marker.
        score->setText(tally.counted == 0 ? QStringLiteral("%1 : pas encore de réponse").arg(who)
                                          : QStringLiteral("%1 : %2 — %3")
                                                .arg(who, scoreText(tally.right, tally.counted),
                                                     rightAnswersText(tally.right, tally.counted)));
    }
}

// Who won a quiz of two players, once it is over.
void TfReview::showResult(const QuizRecord &record, const QStringList &names)
{
    // An unfinished quiz shows no result, even if one player already leads. A leader of 0 means a
    // tie; otherwise it is the player's number, hence the -1 for the name.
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
}

void TfReview::createLayout()
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btReplay);
    buttons->addStretch();
    buttons->addWidget(btClose);
    // The table keeps most of the width; the map and the card share the rest, one over the other.
    auto *side = new SidePane(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    // The map alone stretches, so it takes the height that the credit line and the card leave.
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
    // These factors share out later changes of width; the opening widths come from setSizes below.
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
    // Needs the width set just above: 1040 gives 624 for the table and 416 for the side pane.
    splitter->setSizes({width() * 3 / 5, width() * 2 / 5});
}

void TfReview::connectSignals()
{
    // Chosen in the table or on the map alike.
    connect(tbReview->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Lcl::runGuarded([this] { showCurrent(); }); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // Closes first, then emits, as the receiver starts a new quiz at once. Emitting after accept
    // is possible even with WA_DeleteOnClose, because QDialog deletes itself later, from the event
    // loop.
    connect(btReplay, &QPushButton::clicked, this, [this] {
        accept();
        emit replayRequested();
    });
}

// Without a current index the row is -1, for which the model returns an empty name. A question
// still awaiting its answer has an empty name too, so both cases clear the card. A castle without
// a card is shown with a null one.
void TfReview::showCurrent()
{
    const int row = tbReview->currentIndex().row();
    const QByteArray name = m_model->castle(row);
    if (name.isEmpty())
        fcCard->clear();
    else
        fcCard->showCastle(name, m_model->card(row), nullptr, QString());
}
