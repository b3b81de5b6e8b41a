#include "quizlogic.h"

#include "random.h"

#include <cmath>

qint32 drawUnasked(const QList<bool> &asked, qint32 total, Random &random)
{
    const qint32 limit = qMin<qint32>(total, asked.size());
    bool anyLeft = false;
    for (qint32 i = 0; i < limit && !anyLeft; ++i)
        anyLeft = !asked[i];
    if (!anyLeft)
        return -1;
    for (;;) {
        const qint32 index = random.draw32(limit);
        if (!asked[index])
            return index;
    }
}

int percentage(int correct, int questions)
{
    if (questions <= 0)
        return 0;
    return static_cast<int>(std::nearbyint(double(correct) / double(questions) * 100.0));
}

QString scoreText(int correct, int questions)
{
    return QString::number(percentage(correct, questions)) + QStringLiteral(" %");
}

QString positionCaption(int number, int total)
{
    return QStringLiteral("Château/Forteresse %1/%2").arg(number).arg(total);
}
