#pragma once

#include <QtGlobal>

#include <random>

// The program's one pseudo-random generator, an MT19937, with its two kinds of draw.
class Random
{
public:
    explicit Random(quint32 seed = 5489u) : m_engine(seed) {}

    void seed(quint32 value) { m_engine.seed(value); }
    quint32 next32() { return static_cast<quint32>(m_engine()); }

    // 0 .. n-1 from one 32-bit output: (u * n) >> 32. Gives 0 for n <= 0.
    qint32 draw32(qint32 n);
    // 0 .. n-1 from a 63-bit value (first output low, second high, its top bit cleared) modulo n,
    // for indices into lists of names or proposals. Gives 0 for n <= 0.
    qint64 draw63(qint64 n);

    // The generator the whole program shares.
    static Random &global();

private:
    std::mt19937 m_engine;
};
