#include "random.h"

qint32 Random::draw32(qint32 n)
{
    if (n <= 0)
        return 0;
    return static_cast<qint32>((quint64(next32()) * quint64(n)) >> 32);
}

qint64 Random::draw63(qint64 n)
{
    if (n <= 0)
        return 0;
    const quint64 low = next32();
    const quint64 high = next32() & 0x7FFFFFFFu;
    return static_cast<qint64>((high << 32 | low) % quint64(n));
}

Random &Random::global()
{
    static Random generator;
    return generator;
}
