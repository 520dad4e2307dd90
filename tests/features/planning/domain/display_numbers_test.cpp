// The one-decimal and whole-percentage texts of risks and insights: halves away from zero and
// truncation taken on the decimal a person reads, not on the binary double.
#include "features/planning/domain/display_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrune;

// Two tables check how doubles become display values: one as text with a single decimal, the other
// as a whole percentage. Both also fix what happens to NaN, infinities and values too large for
// the result.
TEST(DisplayNumbers, OneDecimalRoundsHalvesAwayFromZero)
{
    // 0.15 is stored slightly below its decimal value, so rounding the binary number would give
    // 0.1. A negative value that rounds to zero loses its sign.
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {2.25, "2.3"},
        {0.15, "0.2"},
        {2.24, "2.2"},
        {3.0, "3.0"},
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {0.05, "0.1"},
        {0.04, "0.0"},
        {0.004, "0.0"},
        {9.95, "10.0"},
        {99.96, "100.0"},
        {-1.25, "-1.3"},
        {-0.04, "0.0"},
        {1.0 / 3, "0.3"},
        {10.5 / 5, "2.1"},
        {1e20, "100000000000000000000.0"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(display_numbers::oneDecimal(row.value), row.text) << row.value;
}

TEST(DisplayNumbers, PercentTruncatesTheDecimalValue)
{
    // In doubles 0.29 * 100 falls just short of 29, and a plain cast would give 28. Out-of-range
    // values are held at the qint64 limits.
    const struct {
        double fraction;
        qint64 percent;
    } rows[] = {
        {29.0 / 100, 29},
        {0.4, 40},
        {2.0 / 5, 40},
        {1.0 / 3, 33},
        {2.0 / 3, 66},
        {0.5, 50},
        {0.57, 57},
        {1.0, 100},
        {0.0, 0},
        {0.009, 0},
        {12.345, 1234},
        {-0.295, -29},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, std::numeric_limits<qint64>::max()},
        {-INFINITY, std::numeric_limits<qint64>::min()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(display_numbers::percentTruncated(row.fraction), row.percent) << row.fraction;
}
