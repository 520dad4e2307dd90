/*
 * Advances one 64-bit state per raw number and maps those numbers to whole numbers or reals.
 */
#include "features/demo/data/demo_random.h"

#include <stdexcept>

namespace kestrune {

std::uint64_t DemoRandom::nextRaw()
{
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

qint64 DemoRandom::nextInt(qint64 bound)
{
    if (bound < 1)
        throw std::invalid_argument("DemoRandom::nextInt needs a bound of at least 1");
    // For a bound of 10, 2^64 mod 10 is 6, so raw numbers 0 to 5 are redrawn.
    const auto n = static_cast<std::uint64_t>(bound);
    // 2^64 mod n, computed in 64 bits: (2^64 - n) mod n.
    const std::uint64_t threshold = (0 - n) % n;
    while (true) {
        const std::uint64_t raw = nextRaw();
        if (raw >= threshold)
            return static_cast<qint64>(raw % n);
    }
}

double DemoRandom::nextDouble()
{
    // A double holds 53 bits exactly, so nothing rounds up to 1.
    return static_cast<double>(nextRaw() >> 11) * 0x1.0p-53;
}

}  // namespace kestrune
