#pragma once
// The demo data's one source of chance: SplitMix64 (Steele, Lea and Flood, 2014), a 64-bit
// generator whose whole sequence follows from its seed. The demo data must come out the same on
// every run and every platform, so the mapping of raw numbers to draws is ours as well; the
// standard library's distributions differ between implementations and are not used.

#include <QtGlobal>

#include <cstdint>

namespace kestrune {

class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

    // The next raw 64-bit number of the SplitMix64 sequence.
    std::uint64_t nextRaw();

    // A whole number from 0 to bound - 1, every one equally likely. Raw numbers below
    // 2^64 mod bound are drawn again, so the modulo carries no bias; the draw therefore takes one
    // raw number, rarely more. A bound below 1 is refused with std::invalid_argument.
    qint64 nextInt(qint64 bound);

    // A real from 0 up to (not including) 1: the upper 53 bits of one raw number times 2^-53.
    double nextDouble();

private:
    std::uint64_t state_;
};

}  // namespace kestrune
