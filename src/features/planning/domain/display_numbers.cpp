#include "features/planning/domain/display_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrune::display_numbers {
namespace {

// |value| as its shortest decimal digits d0 d1 d2 ...: d0.d1d2... x 10^exponent, so digit i has
// the place value 10^(exponent - i).
struct ShortestDigits {
    std::string digits;
    long exponent = 0;

    int at(long i) const
    {
        return i >= 0 && i < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(i)] - '0' : 0;
    }
};

ShortestDigits shortestDigitsOf(double finiteValue)
{
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(finiteValue), std::chars_format::scientific);
    const std::string text(buffer, written.ptr);
    const std::size_t e = text.find('e');
    ShortestDigits result;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            result.digits.push_back(text[i]);
    }
    result.exponent = std::strtol(text.c_str() + e + 1, nullptr, 10);
    return result;
}

}  // namespace

QString oneDecimal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");

    const ShortestDigits shortest = shortestDigitsOf(value);
    // Digits with a place value of at least 10^-1; the one after them decides the rounding.
    const long kept = shortest.exponent + 2;
    std::string tenths;
    for (long i = 0; i < kept; ++i)
        tenths.push_back(static_cast<char>('0' + shortest.at(i)));
    if (kept >= 0 && shortest.at(kept) >= 5) {
        // Add one tenth, carrying leftwards.
        long i = static_cast<long>(tenths.size()) - 1;
        while (i >= 0 && tenths[static_cast<std::size_t>(i)] == '9') {
            tenths[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++tenths[static_cast<std::size_t>(i)];
        else
            tenths.insert(tenths.begin(), '1');
    }
    // At least "d" for the whole part and one tenth; then no leading zeros in the whole part.
    while (tenths.size() < 2)
        tenths.insert(tenths.begin(), '0');
    std::size_t firstNonZero = 0;
    while (firstNonZero + 2 < tenths.size() && tenths[firstNonZero] == '0')
        ++firstNonZero;
    tenths.erase(0, firstNonZero);

    const bool zero = tenths.find_first_not_of('0') == std::string::npos;
    std::string text = (std::signbit(value) && !zero) ? "-" : "";
    text += tenths.substr(0, tenths.size() - 1);
    text += '.';
    text += tenths.back();
    return QString::fromLatin1(text.c_str());
}

qint64 percentTruncated(double fraction)
{
    return wholePercent(fraction, PercentRounding::towardZero);
}

qint64 wholePercent(double fraction, PercentRounding rounding)
{
    if (std::isnan(fraction))
        return 0;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const bool negative = std::signbit(fraction);
    if (std::isinf(fraction))
        return negative ? kMin : kMax;

    const ShortestDigits shortest = shortestDigitsOf(fraction);
    // Times 100 moves the point two places: the whole part is the first exponent + 3 digits.
    const long wholeDigits = shortest.exponent + 3;
    qint64 whole = 0;
    for (long i = 0; i < wholeDigits; ++i) {
        if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, shortest.at(i), &whole))
            return negative ? kMin : kMax;
    }
    // Half away from zero: the first digit dropped decides, whatever follows it.
    if (rounding == PercentRounding::halfAwayFromZero && shortest.at(wholeDigits) >= 5
        && __builtin_add_overflow(whole, 1, &whole))
        return negative ? kMin : kMax;
    return negative ? -whole : whole;
}

}  // namespace kestrune::display_numbers
