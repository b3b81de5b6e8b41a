#pragma once

#include "mapgame/placinground.h"
#include "photos/cards.h"
#include "photos/credits.h"

#include <QStringList>
#include <QWidget>

class CastleCardView;
class MapView;
class QLabel;
class QPushButton;
class QScrollArea;

// "Placer les châteaux" beside the map: the castle asked (its photo and the question), then the answer (distance,
// points, the castle's card), "Suivant", and at the end the summary with its replays. It drives the map's answer
// mode; the map keeps its place and size, and the keyboard focus while a castle is asked.
class PlacingPane : public QWidget
{
    Q_OBJECT

public:
    // `map`, its cards and credits outlive the pane.
    PlacingPane(MapView *map, const QString &folder, const CastleCards &cards, const PhotoCredits &credits,
                QWidget *parent = nullptr);

    // A round over `targets` for `players` (their names, one or two), on a region `span` metres across.
    void startRound(const QList<MapGame::Target> &targets, const QStringList &players, double span);
    const MapGame::PlacingRound &round() const { return m_round; }

    QLabel *stTurn, *stQuestion, *imPlacePhoto, *stDistance, *stPoints, *stSummary, *stFarthest;
    CastleCardView *fcPlaced;
    QPushButton *btNext, *btStop, *btReplay, *btReplayFarthest, *btLeave;

signals:
    // The player left the game: the map shows its marks again.
    void left();

private:
    void createLabels();
    void createButtons();
    void connectSteps();
    void createLayout();
    QWidget *createContent();
    void askNext();
    void showAnswer(const GeoPoint &place);
    void showSummary();
    // The summary's score, player by player, and who won.
    QStringList scoreLines() const;
    // The castles placed farthest from where they stand, with their distance.
    QStringList farthestLines() const;
    void replay(const QList<MapGame::Target> &targets);
    void leave();
    void showPhoto(const QByteArray &name);
    QString playerName(int player) const;
    // Says `text`, which `label` shows, to a screen reader, whatever has the focus.
    void announce(QLabel *label, const QString &text);

    MapView *m_map;
    QString m_folder;
    const CastleCards &m_cards;
    const PhotoCredits &m_credits;
    QStringList m_players;
    double m_span = 0;
    MapGame::PlacingRound m_round;
    QScrollArea *m_scroll;
};
