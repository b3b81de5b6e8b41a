#include "placingpane.h"

#include "castlecard.h"
#include "catalogue/photopath.h"
#include "lcl/error.h"
#include "lcl/widgets/announce.h"
#include "lcl/widgets/dialogs.h"
#include "map/mapview.h"
#include "mapgame/scoring.h"
#include "quiz/random.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *control = new QPushButton(caption, parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

PlacingPane::PlacingPane(MapView *map, const QString &folder, const CastleCards &cards, const PhotoCredits &credits,
                         QWidget *parent)
    : QWidget(parent), m_map(map), m_folder(folder), m_cards(cards), m_credits(credits)
{
    setObjectName(QStringLiteral("pnPlacing"));
    createLabels();
    createButtons();
    connectSteps();
    createLayout();
}

void PlacingPane::createLabels()
{
    stTurn = plainLabel(this, "stTurn");
    stQuestion = plainLabel(this, "stQuestion");
    QFont larger = stQuestion->font();
    larger.setBold(true);
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    stQuestion->setFont(larger);
    imPlacePhoto = plainLabel(this, "imPlacePhoto");
    imPlacePhoto->setAlignment(Qt::AlignCenter);
    imPlacePhoto->setFixedSize(CardPhotoFrame);
    stDistance = plainLabel(this, "stDistance");
    stDistance->setFont(larger);
    stPoints = plainLabel(this, "stPoints");
    stSummary = plainLabel(this, "stSummary");
    stFarthest = plainLabel(this, "stFarthest");
    fcPlaced = new CastleCardView(CastleCardView::Style::Full, this);
    fcPlaced->setObjectName(QStringLiteral("fcPlaced"));
}

void PlacingPane::createButtons()
{
    btNext = button(this, "btNext", QStringLiteral("Suivant"));
    btStop = button(this, "btStop", QStringLiteral("Arrêter"));
    btReplay = button(this, "btReplay", QStringLiteral("Rejouer"));
    btReplayFarthest = button(this, "btReplayFarthest", QStringLiteral("Rejouer les plus éloignés"));
    btLeave = button(this, "btLeave", QStringLiteral("Retour à la carte"));
    // Return goes on from the map, which leaves it to the window once the castle is placed.
    btNext->setAutoDefault(true);
    btNext->setDefault(true);
    btStop->setToolTip(QStringLiteral("Finir la partie ici et voir son bilan"));
}

void PlacingPane::connectSteps()
{
    const auto guarded = [this](void (PlacingPane::*step)()) {
        return [this, step] { Lcl::runGuarded([this, step] { (this->*step)(); }); };
    };
    connect(btNext, &QPushButton::clicked, this, guarded(&PlacingPane::askNext));
    connect(btStop, &QPushButton::clicked, this, guarded(&PlacingPane::showSummary));
    connect(btLeave, &QPushButton::clicked, this, guarded(&PlacingPane::leave));
    connect(btReplay, &QPushButton::clicked, this, [this] { Lcl::runGuarded([this] { replay(m_round.targets()); }); });
    connect(btReplayFarthest, &QPushButton::clicked, this,
            [this] { Lcl::runGuarded([this] { replay(m_round.farthestTargets()); }); });
    connect(m_map, &MapView::placeChosen, this, [this](const GeoPoint &place) {
        if (isVisible())
            Lcl::runGuarded([this, place] { showAnswer(place); });
    });
}

void PlacingPane::createLayout()
{
    // What the round shows scrolls; its buttons stay in sight.
    QWidget *content = createContent();
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbPlacing"));
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btStop);
    buttons->addStretch();
    buttons->addWidget(btNext);
    auto *replays = new QVBoxLayout;
    replays->addWidget(btReplay);
    replays->addWidget(btReplayFarthest);
    replays->addWidget(btLeave);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);
    layout->addLayout(replays);
}

QWidget *PlacingPane::createContent()
{
    auto *content = new QWidget(this);
    // Its width leaves room for the scroll bar, which the scroll area would otherwise draw over the text.
    content->setMaximumWidth(CardPhotoFrame.width() + 20);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *each : std::initializer_list<QWidget *>{stTurn, stQuestion, stDistance, stPoints, stSummary})
        column->addWidget(each);
    column->addWidget(imPlacePhoto, 0, Qt::AlignHCenter);
    column->addWidget(stFarthest);
    column->addWidget(fcPlaced);
    column->addStretch();
    return content;
}

void PlacingPane::startRound(const QList<MapGame::Target> &targets, const QStringList &players, double span)
{
    m_players = players;
    m_span = span;
    m_round.start(targets, int(qBound(qsizetype(1), players.size(), qsizetype(2))), span, Random::global());
    askNext();
}

void PlacingPane::replay(const QList<MapGame::Target> &targets)
{
    startRound(targets, m_players, m_span);
}

QString PlacingPane::playerName(int player) const
{
    return m_players.value(player - 1, QStringLiteral("Joueur %1").arg(player));
}

void PlacingPane::askNext()
{
    if (!m_round.next()) {
        showSummary();
        return;
    }
    const MapGame::Target &target = *m_round.current();
    QString turn = QStringLiteral("Château %1 sur %2").arg(m_round.number()).arg(m_round.count());
    if (m_round.record().players() == 2)
        turn += QStringLiteral(" — à %1 de jouer").arg(playerName(m_round.player()));
    stTurn->setText(turn);
    stQuestion->setText(MapGame::whereIsQuestion(QString::fromUtf8(target.name)));
    showPhoto(target.name);
    // The card would give the place away: none until the answer.
    for (QWidget *each : std::initializer_list<QWidget *>{stDistance, stPoints, stSummary, stFarthest, fcPlaced, btNext,
                                                          btReplay, btReplayFarthest, btLeave})
        each->hide();
    for (QWidget *each : std::initializer_list<QWidget *>{stTurn, stQuestion, imPlacePhoto, btStop})
        each->show();
    m_map->askPlace();
    m_map->setFocus(Qt::OtherFocusReason);
    announce(stQuestion, turn + QStringLiteral(". ") + stQuestion->text());
}

void PlacingPane::showPhoto(const QByteArray &name)
{
    const QString path = photoPath(m_folder, name);
    imPlacePhoto->setPixmap({});
    imPlacePhoto->setAccessibleName(QStringLiteral("Photo du château à placer"));
    if (!QFileInfo::exists(path)) {
        imPlacePhoto->setText(QStringLiteral("Pas de photo"));
        return;
    }
    try {
        imPlacePhoto->setPixmap(cardPhoto(path, devicePixelRatioF()));
    } catch (const Error &e) {
        imPlacePhoto->setText(e.message());
    }
}

void PlacingPane::showAnswer(const GeoPoint &place)
{
    const MapGame::PlacedCastle *placed = m_round.place(place);
    if (!placed)
        return;
    const MapGame::Target &target = placed->target;
    m_map->showPlacement(target.place, place);
    stDistance->setText(QStringLiteral("à %1").arg(MapGame::distanceText(placed->distance)));
    QString points = QStringLiteral("%1 sur %2").arg(MapGame::pointsText(placed->points)).arg(MapGame::MaxPoints);
    const QString whose =
        m_round.record().players() == 2 ? playerName(placed->player) + QStringLiteral(" : ") : QString();
    points += QStringLiteral(" — total %1%2").arg(whose, MapGame::pointsText(m_round.record().total(placed->player)));
    stPoints->setText(points);
    fcPlaced->showCastle(target.name, findCard(m_cards, target.name), findCredit(m_credits, target.name),
                         photoPath(m_folder, target.name));
    imPlacePhoto->hide(); // the card shows it
    for (QWidget *each : std::initializer_list<QWidget *>{stDistance, stPoints, fcPlaced, btNext})
        each->show();
    btNext->setDefault(true);
    // Said at once: "Château de Vianden : à 12 km, 87 points sur 100…".
    announce(stDistance,
             QStringLiteral("%1 : %2, %3").arg(QString::fromUtf8(target.name), stDistance->text(), stPoints->text()));
}

void PlacingPane::showSummary()
{
    m_map->endPlacing();
    const QStringList lines = scoreLines();
    stSummary->setText(lines.join(u'\n'));
    const QStringList farthest = farthestLines();
    stFarthest->setText(farthest.isEmpty() ? QString()
                                           : QStringLiteral("Les plus éloignés :\n") + farthest.join(u'\n'));
    stTurn->setText(m_round.record().finished() ? QStringLiteral("Bilan de la partie")
                                                : QStringLiteral("Bilan de la partie, arrêtée au château %1 sur %2")
                                                      .arg(m_round.number())
                                                      .arg(m_round.count()));
    for (QWidget *each :
         std::initializer_list<QWidget *>{stQuestion, imPlacePhoto, stDistance, stPoints, fcPlaced, btNext, btStop})
        each->hide();
    for (QWidget *each : std::initializer_list<QWidget *>{stTurn, stSummary, btReplay, btLeave})
        each->show();
    stFarthest->setVisible(!farthest.isEmpty());
    btReplayFarthest->setVisible(!farthest.isEmpty());
    btReplay->setDefault(true);
    btReplay->setFocus(Qt::OtherFocusReason);
    announce(stSummary, stTurn->text() + QStringLiteral(". ") + lines.join(QStringLiteral(". ")));
}

QStringList PlacingPane::scoreLines() const
{
    const MapGame::PlacingRecord &record = m_round.record();
    QStringList lines;
    if (record.players() == 1) {
        lines << QStringLiteral("Total : %1 sur %2")
                     .arg(MapGame::pointsText(record.total(1)))
                     .arg(record.answered(1) * MapGame::MaxPoints);
    } else {
        for (int player = 1; player <= 2; ++player)
            lines << QStringLiteral("%1 : %2 sur %3, distance moyenne : %4")
                         .arg(playerName(player), MapGame::pointsText(record.total(player)))
                         .arg(record.answered(player) * MapGame::MaxPoints)
                         .arg(MapGame::distanceText(record.meanDistance(player)));
    }
    const int answered = record.answered(1) + record.answered(2);
    if (answered > 0)
        lines << QStringLiteral("distance moyenne : %1").arg(MapGame::distanceText(record.meanDistance()));
    else
        lines << QStringLiteral("Aucun château placé.");
    // Who won only once both have played: a round stopped at the first castle has no winner.
    if (record.players() == 2 && record.answered(1) > 0 && record.answered(2) > 0) {
        const int leader = record.leader();
        lines << (leader == 0
                      ? QStringLiteral("Égalité : %1 et %2 ont le même score.").arg(playerName(1), playerName(2))
                      : QStringLiteral("%1 a gagné !").arg(playerName(leader)));
    }
    return lines;
}

QStringList PlacingPane::farthestLines() const
{
    QStringList farthest;
    for (const MapGame::PlacedCastle &castle : m_round.record().farthest(MapGame::PlacingRound::FarthestCount))
        farthest << QStringLiteral("%1 : à %2")
                        .arg(QString::fromUtf8(castle.target.name), MapGame::distanceText(castle.distance));
    return farthest;
}

void PlacingPane::leave()
{
    m_map->endPlacing();
    emit left();
}

void PlacingPane::announce(QLabel *label, const QString &text)
{
    // The label is named by what is said, and the screen reader says it whatever has the focus.
    label->setAccessibleName(text);
    Lcl::announce(this, text);
}
