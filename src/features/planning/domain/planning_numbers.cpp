/*
 * Integer and rounding helpers that answer with a limit or with no value where plain arithmetic
 * would overflow.
 */
#include "features/planning/domain/planning_numbers.h"

#include "features/planning/domain/display_numbers.h"

#include <cmath>
#include <limits>

namespace kestrune::planning_numbers {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // Here overflow needs opposite signs, so a negative b means the result passed the maximum.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

std::optional<qint64> ceilToWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::ceil(value);
    // 2^63 is exact as a double; every double below it (and from -2^63) fits.
    constexpr double kLimit = 9223372036854775808.0;
    // Checked before the cast, because casting an out-of-range double is undefined; the upper
    // bound is exclusive since 2^63 itself does not fit.
    if (!(whole >= -kLimit && whole < kLimit))
        return std::nullopt;
    return static_cast<qint64>(whole);
}

qint64 percentRoundedHalfAway(double fraction)
{
    return display_numbers::wholePercent(fraction, display_numbers::PercentRounding::halfAwayFromZero);
}

}  // namespace kestrune::planning_numbers
