#pragma once
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Demo {

// The C++ standard fixes the sequence of std::mt19937 and the other engines, but not that of
// std::uniform_int_distribution and its kin: each standard library draws its own way. So every draw
// here is our own arithmetic on raw 64-bit outputs, and a name gives the same scene on every machine.
// The engine is SplitMix64: one word of state, and any seed, even a poor one, gives a good stream.
//
// Every draw is its own statement: the order in which a call's arguments are evaluated differs
// between compilers, and the sequence must not.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    // FNV-1a: a seed from a castle's name.
    static std::uint64_t hash(QByteArrayView bytes)
    {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
        return hash;
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // In [0, 1), from the top 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int intRange(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    template<typename T, std::size_t N> const T &pick(const std::array<T, N> &items) { return items[next() % N]; }

private:
    std::uint64_t m_state;
};

} // namespace Demo
