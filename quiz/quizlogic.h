#pragma once

#include <QList>
#include <QString>

class Random;

// Draws an index below `total` whose flag is false, as often as it takes; -1 when every one of them
// is already set, so a caller can never wait for a castle that is not there.
qint32 drawUnasked(const QList<bool> &asked, qint32 total, Random &random);

// Rounded percentage, halves to even. It divides before multiplying, so 23 of 40 gives 57.
int percentage(int correct, int questions);
// "<percentage> %".
QString scoreText(int correct, int questions);

// "Château/Forteresse <number>/<total>".
QString positionCaption(int number, int total);
