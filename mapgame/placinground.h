#pragma once

#include "geo/geopoint.h"

#include <QByteArray>
#include <QList>

#include <optional>

class Random;

namespace MapGame {

// A castle to place: its name as the catalogue gives it and where it stands.
struct Target
{
    QByteArray name;
    GeoPoint place;

    friend bool operator==(const Target &, const Target &) = default;
};

// One castle of a round, as the game and its summary read it.
struct PlacedCastle
{
    int player = 1; // 1 or 2
    Target target;
    std::optional<GeoPoint> answer; // where the player put it; none while it is asked
    double distance = 0;            // metres on the ellipsoid, once answered
    int points = 0;

    bool answered() const { return answer.has_value(); }
};

// Every castle asked in the current or last round, in the order asked: what the window shows after an answer and
// what the summary adds up.
class PlacingRecord
{
public:
    // A new round for `players` players on a region `span` metres across (see regionSpan).
    void start(int players, double span);
    // The castle `target` is asked of `player`.
    void ask(int player, const Target &target);
    // The castle asked is placed at `answer`: its distance and points; the row it fills. Nothing is asked: no row.
    const PlacedCastle *place(const GeoPoint &answer);
    void finish() { m_finished = true; }

    const QList<PlacedCastle> &castles() const { return m_castles; }
    int players() const { return m_players; }
    double span() const { return m_span; }
    bool finished() const { return m_finished; }

    // The points of `player` over the castles they answered, and how many those are.
    int total(int player) const;
    int answered(int player) const;
    // The mean distance of the castles answered by `player`, or by all for 0; 0 when none is.
    double meanDistance(int player = 0) const;
    // With two players, the one with more points per castle answered, 1 or 2; 0 for a tie.
    int leader() const;
    // At most `count` answered castles, farthest first (the order asked among equals).
    QList<PlacedCastle> farthest(int count) const;

private:
    int m_players = 1;
    double m_span = 0;
    QList<PlacedCastle> m_castles;
    bool m_finished = false;
};

// A round of "Placer les châteaux": each castle asked once, in an order drawn by the program's generator, the
// players taking turns after each castle.
class PlacingRound
{
public:
    // The castles the summary names and "Rejouer les plus éloignés" asks again.
    static constexpr int FarthestCount = 5;

    enum class State {
        Idle,     // no round yet
        Asking,   // a castle waits for its place
        Answered, // its place is shown, the next castle is not asked yet
        Over,     // every castle has been asked and answered
    };

    // A round over `targets` for `players` (1 or 2) on a region `span` metres across: a castle without a valid
    // place, or named twice, is left out. Nothing is asked yet: next() asks the first castle.
    void start(const QList<Target> &targets, int players, double span, Random &random);
    // Asks the next castle; at the end of the list the round is over and false is returned.
    bool next();
    // The castle asked is placed at `answer`; the row of the record it fills, or null when none is asked.
    const PlacedCastle *place(const GeoPoint &answer);

    State state() const { return m_state; }
    // The castle asked or just answered; null before the first and once the round is over.
    const Target *current() const;
    // Whose turn the castle asked (or just answered) is.
    int player() const;
    // The castle asked, counting from 1, and how many the round has.
    int number() const { return m_next; }
    int count() const { return int(m_order.size()); }

    const PlacingRecord &record() const { return m_record; }
    // The round's castles, for "Rejouer", and the farthest placed, for "Rejouer les plus éloignés".
    const QList<Target> &targets() const { return m_targets; }
    QList<Target> farthestTargets() const;

private:
    QList<Target> m_targets; // as given, less those left out
    QList<int> m_order;      // indices into m_targets, as drawn
    int m_next = 0;          // how many have been asked
    State m_state = State::Idle;
    PlacingRecord m_record;
};

} // namespace MapGame
