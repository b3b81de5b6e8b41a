#include "proposals.h"

#include "catalogue/utf8.h"
#include "random.h"

#include <QSet>

#include <algorithm>

namespace {

qsizetype distinctOtherNames(const TCastles &castles, const QByteArray &correct, qsizetype enough)
{
    QSet<QByteArray> names;
    for (const TCastle &castle : castles) {
        if (castle.Name != correct)
            names.insert(castle.Name);
        if (names.size() >= enough)
            break;
    }
    return names.size();
}

} // namespace

Proposals buildProposals(qint32 n, const QByteArray &correct, bool noAnswer, const TCastles &castles, Random &random)
{
    Proposals result;
    result.answer = correct;
    const qsizetype count = distinctOtherNames(castles, correct, n);
    const bool full = count >= n;

    while (result.texts.size() < count) {
        const QByteArray &name = castles[random.draw63(castles.size())].Name;
        if (name != correct && !result.texts.contains(name))
            result.texts.append(name);
    }

    if (!noAnswer || random.draw32(6) != 0) {
        if (full)
            result.texts[random.draw63(n)] = correct;
        else
            result.texts.append(correct);
    } else {
        result.answer = NoCorrectAnswer;
    }
    std::sort(result.texts.begin(), result.texts.end());
    return result;
}

QByteArray stripDashes(const QByteArray &text)
{
    if (!text.startsWith("--"))
        return text;
    return Utf8::mid(text, 2, qMax<qsizetype>(0, Utf8::codePointCount(text) - 4));
}
