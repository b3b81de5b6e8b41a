/*
 * Scores a placed castle and words the game's French texts. regionSpan() gives the diagonal that
 * placingPoints() divides a distance by, so a score depends on their ratio; the text functions
 * stand on their own and keep no state.
 */
#include "scoring.h"

#include "map/geodesic.h"
#include "map/projection.h"

#include <QLocale>

#include <cmath>

namespace MapGame {

double regionSpan(const QRectF &frame)
{
    if (frame.isEmpty())
        return 0;
    // y grows north in metres: top() is the southern edge.
    return Map::geodesicDistance(Map::fromLambert93(frame.topLeft()), Map::fromLambert93(frame.bottomRight()));
}

int placingPoints(double distance, double span)
{
    // Written as negated comparisons so that NaN, for which every comparison is false, also scores
    // 0.
    if (!(span > 0) || !(distance >= 0))
        return 0;
    const double beyond = distance / span - 0.01;
    if (beyond <= 0)
        return MaxPoints;
    // On a span of 1000 km, a castle 60 km off gives 0.06 - 0.01 = 0.05, one halving, so 50
    // points; 110 km off gives two halvings, 25.
    return int(std::lround(MaxPoints * std::exp2(-beyond / 0.05)));
}

QString distanceText(double metres)
{
    const QLocale french(QLocale::French, QLocale::France);
    const double tenths = std::round(metres / 100);
    if (!(tenths >= 1))
        return QStringLiteral("moins de 0,1 km");
    // The test is on the rounded value: 9960 m rounds to 100 tenths and goes on to read "10 km",
    // not "10,0 km".
    if (tenths < 100)
        return QStringLiteral("%1 km").arg(french.toString(tenths / 10, 'f', 1));
    return QStringLiteral("%1 km").arg(french.toString(qint64(std::llround(metres / 1000))));
}

QString pointsText(int points)
{
    return QStringLiteral("%1 point%2").arg(points).arg(std::abs(points) > 1 ? QStringLiteral("s") : QString());
}

QString whereIsQuestion(const QString &name)
{
    // The article of the name's first word, when it is a common noun; a proper name alone has none.
    struct Noun
    {
        const char16_t *word;
        const char16_t *article;
        bool plural;
    };
    static constexpr Noun nouns[] = {
        {u"Château", u"le ", false},   {u"Vieux", u"le ", false},      {u"Nouveau", u"le ", false},
        {u"Fort", u"le ", false},      {u"Kasteel", u"le ", false},    {u"Slot", u"le ", false},
        {u"Donjon", u"le ", false},    {u"Palais", u"le ", false},     {u"Manoir", u"le ", false},
        {u"Citadelle", u"la ", false}, {u"Forteresse", u"la ", false}, {u"Cité", u"la ", false},
        {u"Tour", u"la ", false},      {u"Châteaux", u"les ", true},   {u"Casemates", u"les ", true},
        {u"Ruines", u"les ", true},
    };
    // The whole first word must match, capitals and accents included; otherwise the name gets no
    // article.
    const QString first = name.section(u' ', 0, 0);
    for (const Noun &noun : nouns)
        if (first == QStringView(noun.word))
            return QStringLiteral("Où se trouve%1 %2%3 ?")
                .arg(noun.plural ? QStringLiteral("nt") : QString(), QStringView(noun.article), name);
    return QStringLiteral("Où se trouve %1 ?").arg(name);
}

} // namespace MapGame
