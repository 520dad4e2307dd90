#include "features/planning/domain/planning_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrune::planning_numbers {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 difference = 0;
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
    if (!(whole >= -kLimit && whole < kLimit))
        return std::nullopt;
    return static_cast<qint64>(whole);
}

qint64 percentRoundedHalfAway(double fraction)
{
    if (std::isnan(fraction))
        return 0;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const bool negative = std::signbit(fraction);
    if (std::isinf(fraction))
        return negative ? kMin : kMax;

    // The shortest digits that read back as `fraction`: d.ddd x 10^exponent.
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(fraction), std::chars_format::scientific);
    const std::string text(buffer, written.ptr);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    const long exponent = std::strtol(text.c_str() + e + 1, nullptr, 10);

    // Times 100 moves the point two places: the whole part is the first exponent + 3 digits.
    const long wholeDigits = exponent + 3;
    const auto digitAt = [&digits](long i) {
        return i >= 0 && i < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(i)] - '0' : 0;
    };
    qint64 whole = 0;
    for (long i = 0; i < wholeDigits; ++i) {
        if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, digitAt(i), &whole))
            return negative ? kMin : kMax;
    }
    // Half away from zero: the first digit dropped decides, whatever follows it.
    if (digitAt(wholeDigits) >= 5 && __builtin_add_overflow(whole, 1, &whole))
        return negative ? kMin : kMax;
    return negative ? -whole : whole;
}

}  // namespace kestrune::planning_numbers
