/*
 * Runs a game round in which castles are asked one by one and each answer is scored by its
 * distance from the true place. PlacingRound draws the order and drives the states, while
 * PlacingRecord keeps the rows, the last of which is the castle being asked. A turn is next(),
 * which appends a row, then place(), which fills it; calling next() after the last castle closes
 * both. Totals, means and rankings are computed from the rows on demand and skip an unanswered
 * one.
 */
#include "placinground.h"

#include "map/geodesic.h"
#include "mapgame/scoring.h"
#include "quiz/random.h"

#include <QSet>

#include <algorithm>

namespace MapGame {

void PlacingRecord::start(int players, double span)
{
    // Any number other than 2 becomes 1, so next() can take a remainder by it without dividing by
    // zero.
    m_players = players == 2 ? 2 : 1;
    m_span = span;
    m_castles.clear();
    m_finished = false;
}

void PlacingRecord::ask(int player, const Target &target)
{
    PlacedCastle castle;
    castle.player = player;
    castle.target = target;
    m_castles.append(castle);
}

const PlacedCastle *PlacingRecord::place(const GeoPoint &answer)
{
    // Only the last row can be open: a second answer to the same castle is refused rather than
    // overwriting the first.
    if (m_castles.isEmpty() || m_castles.last().answered())
        return nullptr;
    PlacedCastle &castle = m_castles.last();
    castle.answer = answer;
    castle.distance = Map::geodesicDistance(castle.target.place, answer);
    castle.points = placingPoints(castle.distance, m_span);
    // The pointer leads into m_castles, so it holds only until the next ask() or start().
    return &castle;
}

int PlacingRecord::total(int player) const
{
    int sum = 0;
    for (const PlacedCastle &castle : m_castles)
        if (castle.answered() && castle.player == player)
            sum += castle.points;
    return sum;
}

int PlacingRecord::answered(int player) const
{
    return int(std::count_if(m_castles.cbegin(), m_castles.cend(), [player](const PlacedCastle &castle) {
        return castle.answered() && castle.player == player;
    }));
}

double PlacingRecord::meanDistance(int player) const
{
    double sum = 0;
    int count = 0;
    for (const PlacedCastle &castle : m_castles)
        if (castle.answered() && (player == 0 || castle.player == player)) {
            sum += castle.distance;
            ++count;
        }
    return count == 0 ? 0 : sum / count;
}

int PlacingRecord::leader() const
{
    if (m_players != 2)
        return 0;
    // Points per castle, compared exactly: with an odd number of castles the first player has one more.
    const qint64 first = qint64(total(1)) * answered(2), second = qint64(total(2)) * answered(1);
    // Cross products stand in for the two averages: 240 points over 3 castles against 170 over 2
    // compares 480 with 510, so player 2 leads. When a player has no answer yet, both products are
    // 0 and it is a tie.
    return first == second ? 0 : first > second ? 1 : 2;
}

QList<PlacedCastle> PlacingRecord::farthest(int count) const
{
    QList<PlacedCastle> answered;
    for (const PlacedCastle &castle : m_castles)
        if (castle.answered())
            answered.append(castle);
    std::stable_sort(answered.begin(), answered.end(),
                     [](const PlacedCastle &a, const PlacedCastle &b) { return a.distance > b.distance; });
    if (answered.size() > count)
        answered.resize(qMax(count, 0));
    return answered;
}

void PlacingRound::start(const QList<Target> &targets, int players, double span, Random &random)
{
    // A copy first: "Rejouer" hands this round's own list.
    const QList<Target> given = targets;
    m_targets.clear();
    QSet<QByteArray> seen;
    for (const Target &target : given)
        if (target.place.isValid() && !target.name.isEmpty() && !seen.contains(target.name)) {
            seen.insert(target.name);
            m_targets.append(target);
        }
    // Fisher and Yates, from the end: every order as likely as the generator allows.
    m_order.clear();
    for (int i = 0; i < m_targets.size(); ++i)
        m_order.append(i);
    for (qint32 i = qint32(m_order.size()) - 1; i > 0; --i)
        std::swap(m_order[i], m_order[random.draw32(i + 1)]);
    m_next = 0;
    m_state = State::Idle;
    m_record.start(players, span);
}

bool PlacingRound::next()
{
    // A repeated call while a castle waits changes nothing, so no castle is passed over
    // unanswered.
    if (m_state == State::Asking)
        return true;
    if (m_next >= m_order.size()) {
        m_state = State::Over;
        m_record.finish();
        return false;
    }
    // m_next is still the index from 0 here: with two players 0, 1, 2 give players 1, 2, 1.
    m_record.ask(m_next % m_record.players() + 1, m_targets[m_order[m_next]]);
    ++m_next;
    m_state = State::Asking;
    return true;
}

const PlacedCastle *PlacingRound::place(const GeoPoint &answer)
{
    if (m_state != State::Asking)
        return nullptr;
    m_state = State::Answered;
    return m_record.place(answer);
}

const Target *PlacingRound::current() const
{
    if (m_state != State::Asking && m_state != State::Answered)
        return nullptr;
    // Both states follow a next() that appended a row, so last() has one to return.
    return &m_record.castles().last().target;
}

int PlacingRound::player() const
{
    return m_record.castles().isEmpty() ? 1 : m_record.castles().last().player;
}

QList<Target> PlacingRound::farthestTargets() const
{
    QList<Target> targets;
    for (const PlacedCastle &castle : m_record.farthest(FarthestCount))
        targets.append(castle.target);
    return targets;
}

} // namespace MapGame
