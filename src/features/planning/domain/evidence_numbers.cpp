/*
 * Reads numbers out of free text and does whole-number arithmetic with them. readDecimal yields a
 * Decimal that floorOfProduct and ceilOfQuotient take as the rate; they compute in 128-bit
 * integers when it is exact and in floating point otherwise. toText turns their results back into
 * text.
 */
#include "features/planning/domain/evidence_numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kestrune::evidence_numbers {
namespace {

// With 18 digits the mantissa fits 64 bits, and a qint64 times 10^18 stays below 10^37, well
// inside Int128.
constexpr int kMaxExactDigits = 18;

// Narrower than QChar::isDigit, which accepts digits of other scripts; those would not survive the
// casts to char.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

Int128 powerOfTen(int exponent)
{
    Int128 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Results of the inexact path are used only while they stay far inside 128 bits.
constexpr double kInexactLimit = 1e36;

}  // namespace

std::optional<qint64> readInteger(const QString& text)
{
    std::string digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.push_back(static_cast<char>(c.unicode()));
    }
    if (digits.empty())
        return std::nullopt;
    qint64 number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too large for qint64 is reported by from_chars as an error and ends here as no
    // number.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

std::optional<Decimal> readDecimal(const QString& text)
{
    // The first run of [0-9.], written out: a regular expression class would do the same.
    qsizetype start = 0;
    const auto inRun = [&text](qsizetype i) { return isAsciiDigit(text[i]) || text[i] == u'.'; };
    while (start < text.size() && !inRun(start))
        ++start;
    qsizetype stop = start;
    while (stop < text.size() && inRun(stop))
        ++stop;
    if (start == stop)
        return std::nullopt;

    std::string run;
    std::string wholeDigits;
    std::string fractionDigits;
    int points = 0;
    for (qsizetype i = start; i < stop; ++i) {
        const char c = static_cast<char>(text[i].unicode());
        run.push_back(c);
        if (c == '.')
            ++points;
        else
            (points == 0 ? wholeDigits : fractionDigits).push_back(c);
    }
    // from_chars would stop quietly at a second point and read "1.2.3" as 1.2, so such runs are
    // refused first.
    if (points > 1 || (wholeDigits.empty() && fractionDigits.empty()))
        return std::nullopt;

    Decimal decimal;
    const auto [end, error] =
        std::from_chars(run.data(), run.data() + run.size(), decimal.value, std::chars_format::fixed);
    if (error != std::errc() || end != run.data() + run.size() || !std::isfinite(decimal.value))
        return std::nullopt;

    // Exact form: significant digits without leading zeros, fraction without trailing zeros.
    while (!fractionDigits.empty() && fractionDigits.back() == '0')
        fractionDigits.pop_back();
    // For "0.050" the digits are "0" and "05", giving mantissa 5 and scale 2. Trailing zeros had
    // to go first, since the scale is the count of fraction digits left.
    std::string significant = wholeDigits + fractionDigits;
    const std::size_t firstNonZero = significant.find_first_not_of('0');
    significant = firstNonZero == std::string::npos ? std::string() : significant.substr(firstNonZero);
    const int scale = static_cast<int>(fractionDigits.size());
    // The scale needs its own limit: a tiny fraction can have one significant digit but a very
    // long row of zeros before it.
    if (significant.size() <= kMaxExactDigits && scale <= kMaxExactDigits) {
        decimal.exact = true;
        decimal.scale = scale;
        decimal.mantissa = 0;
        for (const char c : significant)
            decimal.mantissa = decimal.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return decimal;
}

std::optional<Int128> floorOfProduct(qint64 count, const Decimal& rate)
{
    if (count < 0)
        return std::nullopt;
    // Both factors are non-negative, so integer division is the floor: 7 at 1.8 is 7 * 18 / 10 =
    // 12.
    if (rate.exact)
        return Int128(count) * Int128(rate.mantissa) / powerOfTen(rate.scale);
    const double product = std::floor(static_cast<double>(count) * rate.value);
    // Written as a negation so that NaN is refused too; the cast below needs a value within range.
    if (!(std::fabs(product) < kInexactLimit))
        return std::nullopt;
    return static_cast<Int128>(product);
}

std::optional<Int128> ceilOfQuotient(qint64 amount, const Decimal& rate)
{
    if (amount < 0)
        return std::nullopt;
    if (rate.exact) {
        if (rate.mantissa == 0)
            return std::nullopt;
        const Int128 divisor = Int128(rate.mantissa);
        // Adding divisor - 1 rounds up: 10 at 1.8 is (100 + 17) / 18 = 6.
        return (Int128(amount) * powerOfTen(rate.scale) + divisor - 1) / divisor;
    }
    if (!(rate.value > 0.0))
        return std::nullopt;
    const double quotient = std::ceil(static_cast<double>(amount) / rate.value);
    if (!(std::fabs(quotient) < kInexactLimit))
        return std::nullopt;
    return static_cast<Int128>(quotient);
}

QString toText(Int128 number)
{
    if (number == 0)
        return QStringLiteral("0");
    const bool negative = number < 0;
    __extension__ using UInt128 = unsigned __int128;
    // Negated as unsigned, because the lowest Int128 has no positive counterpart.
    UInt128 magnitude = negative ? UInt128(0) - UInt128(number) : UInt128(number);
    std::string digits;
    while (magnitude > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    if (negative)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

}  // namespace kestrune::evidence_numbers
