#pragma once

#include "catalogue/castle.h"
#include "catalogue/regions.h"

#include <QImage>
#include <QList>
#include <QSize>

// One question of a quiz, as the review lists it.
struct AskedQuestion
{
    enum class Outcome {
        NoPhoto,  // its photo could not be loaded: counted, never answered
        Awaiting, // on screen, not answered yet
        Right,
        Wrong,
    };

    int player = 1;      // 1 or 2
    qint32 castle = -1;  // index in the quiz's list
    QByteArray name;     // the castle's name
    QByteArray given;    // the answer chosen, empty when none was
    QByteArray expected; // the expected answer: the name, or "Aucune réponse correcte"
    QImage thumbnail;    // a small copy of the photo as it was shown, as fine as the screen was (its ratio)
    Outcome outcome = Outcome::NoPhoto;
};

// Right answers and questions counted for one player.
struct PlayerTally
{
    int right = 0;
    int counted = 0;
};

// Every question of the current or last quiz, kept in plain data so the review neither reads the
// window's controls nor rereads a photo.
class QuizRecord
{
public:
    // The largest thumbnail, in the window's coordinates; smaller photos keep their size.
    static constexpr QSize ThumbnailSize{96, 72};

    // A new quiz over `castles`, the list of `region`, for `players` players; the previous one is forgotten.
    void start(RegionId region, const TCastles &castles, int players);
    // A question counted for `player` on the entry `castle` of the list; its photo is not shown yet.
    void ask(int player, qint32 castle);
    // The last question's photo and proposals are on screen, whose device pixel ratio is `ratio`.
    void show(const QImage &photo, const QByteArray &expected, qreal ratio = 1);
    // The last question judged.
    void judge(const QByteArray &given, bool right);
    // Every question of the quiz has been asked: it is over.
    void finish() { m_finished = true; }

    const QList<AskedQuestion> &questions() const { return m_questions; }
    // The region played: its map is the review's, even once "Nouveau quiz" has changed the window's.
    RegionId region() const { return m_region; }
    const TCastles &castles() const { return m_castles; }
    int players() const { return m_players; }
    bool finished() const { return m_finished; }
    // Whether any question has been answered.
    bool hasAnswers() const;
    // What the player's score is made of: the questions counted for them, bar the one awaiting an
    // answer (the window's score is computed at each answer on the same terms).
    PlayerTally tally(int player) const;
    // With two players, the one whose share of right answers is the larger, 1 or 2; 0 for a tie.
    int leader() const;
    // The list entries answered wrong, in the order asked.
    QList<qint32> missed() const;
    // Asked flags for a quiz over the missed entries alone: every other entry of the list is set.
    QList<bool> askedBesidesMissed() const;

private:
    AskedQuestion *last(AskedQuestion::Outcome outcome);

    RegionId m_region = RegionId::Luxembourg;
    TCastles m_castles;
    int m_players = 1;
    QList<AskedQuestion> m_questions;
    bool m_finished = false;
};
