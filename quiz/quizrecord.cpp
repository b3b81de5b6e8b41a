#include "quizrecord.h"

#include "picture/fit.h"

void QuizRecord::start(RegionId region, const TCastles &castles, int players)
{
    m_region = region;
    m_castles = castles;
    m_players = players;
    m_questions.clear();
    m_finished = false;
}

void QuizRecord::ask(int player, qint32 castle)
{
    AskedQuestion question;
    question.player = player;
    question.castle = castle;
    question.name = m_castles.value(castle).Name;
    m_questions.append(question);
}

AskedQuestion *QuizRecord::last(AskedQuestion::Outcome outcome)
{
    if (m_questions.isEmpty() || m_questions.last().outcome != outcome)
        return nullptr;
    return &m_questions.last();
}

void QuizRecord::show(const QImage &photo, const QByteArray &expected, qreal ratio)
{
    AskedQuestion *question = last(AskedQuestion::Outcome::NoPhoto);
    if (!question)
        return;
    question->expected = expected;
    question->outcome = AskedQuestion::Outcome::Awaiting;
    if (photo.isNull()) {
        question->thumbnail = {};
        return;
    }
    // Its size in the window is the photo's, fitted; on a denser screen it keeps as many of the photo's
    // pixels as the screen shows there, never more than the photo has.
    const QSize shown = fittedSize(photo.deviceIndependentSize().toSize().expandedTo({1, 1}), ThumbnailSize);
    question->thumbnail = fitInFrame(photo, (QSizeF(shown) * qMax<qreal>(ratio, 1)).toSize());
    question->thumbnail.setDevicePixelRatio(qreal(question->thumbnail.width()) / shown.width());
}

void QuizRecord::judge(const QByteArray &given, bool right)
{
    AskedQuestion *question = last(AskedQuestion::Outcome::Awaiting);
    if (!question)
        return;
    question->given = given;
    question->outcome = right ? AskedQuestion::Outcome::Right : AskedQuestion::Outcome::Wrong;
}

bool QuizRecord::hasAnswers() const
{
    for (const AskedQuestion &question : m_questions)
        if (question.outcome == AskedQuestion::Outcome::Right || question.outcome == AskedQuestion::Outcome::Wrong)
            return true;
    return false;
}

PlayerTally QuizRecord::tally(int player) const
{
    PlayerTally tally;
    for (const AskedQuestion &question : m_questions) {
        if (question.player != player || question.outcome == AskedQuestion::Outcome::Awaiting)
            continue;
        ++tally.counted;
        if (question.outcome == AskedQuestion::Outcome::Right)
            ++tally.right;
    }
    return tally;
}

int QuizRecord::leader() const
{
    // The shares compared exactly: percentages rounded alike may still differ.
    const PlayerTally first = tally(1), second = tally(2);
    const qint64 one = qint64(first.right) * qMax(second.counted, 1);
    const qint64 two = qint64(second.right) * qMax(first.counted, 1);
    return one > two ? 1 : two > one ? 2 : 0;
}

QList<qint32> QuizRecord::missed() const
{
    QList<qint32> entries;
    for (const AskedQuestion &question : m_questions)
        if (question.outcome == AskedQuestion::Outcome::Wrong)
            entries.append(question.castle);
    return entries;
}

QList<bool> QuizRecord::askedBesidesMissed() const
{
    QList<bool> asked(m_castles.size(), true);
    for (const qint32 entry : missed())
        if (entry >= 0 && entry < asked.size())
            asked[entry] = false;
    return asked;
}
