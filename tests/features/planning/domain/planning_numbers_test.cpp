// Number reading and conversions that the planning calculations rely on to never fail.
#include "features/planning/domain/evidence_numbers.h"
#include "features/planning/domain/planning_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune {
namespace {

using evidence_numbers::readDecimal;
using evidence_numbers::readInteger;

// Everything but 0 to 9 is dropped and the remaining digits are joined into one number: "a1b2c3"
// gives 123, and "1.5" gives 15 because the point vanishes. A minus sign is lost the same way, so
// no result is negative. Text without digits gives nothing, and so does a number one past the
// largest qint64, which is not clamped.
TEST(EvidenceNumbers, IntegerKeepsOnlyAsciiDigits)
{
    const struct {
        QString text;
        std::optional<qint64> expected;
    } cases[] = {
        {"12 pts", 12},
        {"-3", 3},
        {"1.5", 15},
        {"32", 32},
        {"0012", 12},
        {"a1b2c3", 123},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"none", std::nullopt},
        {QString::fromUtf8("\u0663\u0664"), std::nullopt},      // Arabic-Indic digits are not ASCII
        {QString::fromUtf8("\uFF11\uFF12 pts"), std::nullopt},  // nor are full-width ones
    };
    for (const auto& c : cases)
        EXPECT_EQ(readInteger(c.text), c.expected) << c.text.toStdString();
}

// Only the first run counts, and the whole run must form a number. "about 2.5x faster 3.5" gives
// 2.5, while "1.2.3" is a single run with two points and gives nothing. Signs and exponents lie
// outside the run, so "-1.25" gives 1.25 and "1e5" gives 1.
TEST(EvidenceNumbers, DecimalTakesTheFirstRunOfDigitsAndPoints)
{
    const struct {
        QString text;
        std::optional<double> expected;
    } cases[] = {
        {"1.8 pts/day", 1.8},
        {"2", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"about 2.5x faster 3.5", 2.5},
        {"-1.25", 1.25},
        {"1e5", 1.0},
        {"0.0 pts/day", 0.0},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"..5", std::nullopt},
        {"pts/day", std::nullopt},
        {"", std::nullopt},
        {QString::fromUtf8("\u0661.\u0665"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decimal = readDecimal(c.text);
        // An assertion, because the comparison below dereferences the expected value and needs
        // both sides to agree on having one. The first mismatch ends the test.
        ASSERT_EQ(decimal.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (decimal) {
            // No tolerance is needed: the text must read as the same double as the literal.
            EXPECT_EQ(decimal->value, *c.expected) << c.text.toStdString();
        }
    }
}

TEST(EvidenceNumbers, ProductsAndQuotientsAreExactForWrittenDecimals)
{
    using evidence_numbers::ceilOfQuotient;
    using evidence_numbers::floorOfProduct;
    // Dereferences unchecked, so each text passed in must be one that readDecimal accepts.
    const auto rate = [](const char* text) { return *readDecimal(QString::fromLatin1(text)); };

    // In binary floating point 100 * 4.35 is 434.99999999999994 and 3 / 0.3 is 10.000000000000002.
    EXPECT_EQ(floorOfProduct(100, rate("4.35")), 435);
    EXPECT_EQ(floorOfProduct(10, rate("1.8")), 18);
    EXPECT_EQ(floorOfProduct(4, rate("2.5")), 10);
    // 3 * 0.7 is 2.1, which is rounded down to 2.
    EXPECT_EQ(floorOfProduct(3, rate("0.7")), 2);
    EXPECT_EQ(floorOfProduct(7, rate("0001.50")), 10);
    // 32 / 1.8 is about 17.8, so 18 whole days are needed.
    EXPECT_EQ(ceilOfQuotient(32, rate("1.8")), 18);
    EXPECT_EQ(ceilOfQuotient(12, rate("2.5")), 5);
    // Exactly 10. The binary quotient lies just above 10, and its ceiling would be 11.
    EXPECT_EQ(ceilOfQuotient(3, rate("0.3")), 10);
    EXPECT_EQ(ceilOfQuotient(0, rate("0.3")), 0);
    // A zero rate has no quotient, so the result is empty and callers must check before using it.
    EXPECT_EQ(ceilOfQuotient(5, rate("0.0")), std::nullopt);

    // Extremes stay inside 128 bits and print in full.
    const qint64 most = std::numeric_limits<qint64>::max();
    // Dividing by 10^-18 appends 18 zeros to the largest qint64. The result is far too wide for 64
    // bits, so it is compared as text.
    EXPECT_EQ(evidence_numbers::toText(*ceilOfQuotient(most, rate("0.000000000000000001"))),
              QStringLiteral("9223372036854775807000000000000000000"));
    EXPECT_EQ(evidence_numbers::toText(*floorOfProduct(most, rate("999999999999999999"))),
              QStringLiteral("9223372036854775797776627963145224193"));
    EXPECT_EQ(evidence_numbers::toText(-42), QStringLiteral("-42"));

    // A run too long to keep exactly still reads, through its real value.
    const auto longRun = rate("1.0000000000000000000000001");
    EXPECT_FALSE(longRun.exact);
    // The nearest double to this run is exactly 1, so both directions give 10.
    EXPECT_EQ(floorOfProduct(10, longRun), 10);
    EXPECT_EQ(ceilOfQuotient(10, longRun), 10);
}

// Converting a double outside the integer's range is undefined in C++, so such values must give
// nothing before any cast.
TEST(PlanningNumbers, CeilingIsGuarded)
{
    using planning_numbers::ceilToWhole;
    EXPECT_EQ(ceilToWhole(2.5), 3);
    EXPECT_EQ(ceilToWhole(-2.5), -2);
    EXPECT_EQ(ceilToWhole(3.0), 3);
    EXPECT_EQ(ceilToWhole(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    // This is 2^63, the first value past the range. The largest qint64 has no double of its own
    // and rounds up to this, so the upper bound has to be exclusive. The lower bound, -2^63, is
    // exact and included.
    EXPECT_EQ(ceilToWhole(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(ceilToWhole(1e300), std::nullopt);
    EXPECT_EQ(ceilToWhole(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(ceilToWhole(std::nan("")), std::nullopt);
}

TEST(PlanningNumbers, SumsSaturate)
{
    using planning_numbers::saturatingAdd;
    using planning_numbers::saturatingSubtract;
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    EXPECT_EQ(saturatingAdd(2, 3), 5);
    EXPECT_EQ(saturatingAdd(most, 1), most);
    EXPECT_EQ(saturatingAdd(least, -1), least);
    EXPECT_EQ(saturatingSubtract(3, 5), -2);
    EXPECT_EQ(saturatingSubtract(least, 1), least);
    // The true result, 2^63, is one too large. Subtracting by adding the negated value would not
    // work here, since the least qint64 has no negative.
    EXPECT_EQ(saturatingSubtract(0, least), most);
}

// Halves are judged on the decimal as written: 0.285 * 100 comes out a little under 28.5 in
// binary, yet 29 is expected, and 0.575 must give 58. Negative halves mirror this, so -0.125 gives
// -13. There is no failing input: values too large clamp to the ends of qint64, and NaN gives 0.
TEST(PlanningNumbers, PercentRoundsHalvesAwayFromZero)
{
    const struct {
        double fraction;
        qint64 expected;
    } cases[] = {
        {0.8, 80},
        {0.85, 85},
        {0.125, 13},
        {0.285, 29},
        {0.575, 58},
        {0.29, 29},
        {0.57, 57},
        {1.0, 100},
        {0.0, 0},
        {0.004, 0},
        {0.005, 1},
        {0.0049, 0},
        {-0.125, -13},
        {-0.124, -12},
        {2.5, 250},
        {12345.678, 1234568},
        {1e-300, 0},
        {1e300, std::numeric_limits<qint64>::max()},
        {-1e300, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planning_numbers::percentRoundedHalfAway(c.fraction), c.expected) << c.fraction;
}

}  // namespace
}  // namespace kestrune
