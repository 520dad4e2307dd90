#pragma once
// Numbers read back out of the text of a slippage risk's evidence ("32", "1.8 pts/day"). The texts
// are written for people, so the reading is forgiving: it never fails, it only finds no number.

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace kestrune::evidence_numbers {

__extension__ using Int128 = __int128;

// A non-negative decimal number as written in the text, kept exact where it is short enough:
// value = mantissa / 10^scale. Runs of more than 18 significant digits are kept only as `value`.
struct Decimal {
    double value = 0.0;
    bool exact = false;
    std::uint64_t mantissa = 0;
    int scale = 0;
};

// Drops every character that is not an ASCII digit 0 to 9 and reads the rest as a decimal
// integer: "12 pts" -> 12, "-3" -> 3, "1.5" -> 15. No digits, or more than a 64-bit signed
// integer holds, gives no number.
std::optional<qint64> readInteger(const QString& text);

// Reads the first run of ASCII digits and points: "1.8 pts/day" -> 1.8, "2" -> 2.0, ".5" -> 0.5.
// No run, or a run that is not one decimal number ("." or "1.2.3"), gives no number.
std::optional<Decimal> readDecimal(const QString& text);

// The largest whole number not above count * rate (count 0 or more). Exact for an exact rate, so
// 100 days at 4.35 give 435, not the 434 of binary floating point.
std::optional<Int128> floorOfProduct(qint64 count, const Decimal& rate);

// The smallest whole number not below amount / rate (amount 0 or more, rate above 0); exact for an
// exact rate.
std::optional<Int128> ceilOfQuotient(qint64 amount, const Decimal& rate);

// Both give no number only for a rate kept as `value` alone whose result is out of all range.

// Decimal text of a 128-bit integer.
QString toText(Int128 number);

}  // namespace kestrune::evidence_numbers
