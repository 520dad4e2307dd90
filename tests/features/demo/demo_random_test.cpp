// The demo data's random source: the SplitMix64 sequence for the seed 42 and our mapping of it to
// draws. The expected values were worked out apart from this code, from the published algorithm.
#include "features/demo/data/demo_random.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kestrune;

TEST(DemoRandom, RawSequenceOfSeed42)
{
    DemoRandom random(42);
    const std::uint64_t expected[] = {0xbdd732262feb6e95ULL, 0x28efe333b266f103ULL, 0x47526757130f9f52ULL,
                                      0x581ce1ff0e4ae394ULL, 0x09bc585a244823f2ULL};
    for (std::uint64_t value : expected)
        EXPECT_EQ(random.nextRaw(), value);
}

TEST(DemoRandom, DrawsOfSeed42)
{
    // Reals are the upper 53 bits of one raw number over 2^53.
    DemoRandom reals(42);
    EXPECT_DOUBLE_EQ(reals.nextDouble(), 0.7415648787718233);
    EXPECT_DOUBLE_EQ(reals.nextDouble(), 0.1599103928769201);
    EXPECT_DOUBLE_EQ(reals.nextDouble(), 0.27860113025513866);

    // Whole numbers are the raw number modulo the bound (no raw number is redrawn here).
    DemoRandom whole(42);
    EXPECT_EQ(whole.nextInt(1'000'000), 275413);
    EXPECT_EQ(whole.nextInt(1'000'000), 892291);
    EXPECT_EQ(whole.nextInt(1'000'000), 763858);

    // Both kinds come from the one sequence, one raw number per draw.
    DemoRandom mixed(42);
    EXPECT_EQ(mixed.nextInt(1'000'000), 275413);
    EXPECT_DOUBLE_EQ(mixed.nextDouble(), 0.1599103928769201);
}

TEST(DemoRandom, DrawsStayInTheirRanges)
{
    DemoRandom random(42);
    const qint64 bounds[] = {1, 2, 3, 4, 5, 7, 8, 10, 90, 1'000'000};
    for (int round = 0; round < 200; ++round) {
        for (qint64 bound : bounds) {
            const qint64 value = random.nextInt(bound);
            EXPECT_GE(value, 0);
            EXPECT_LT(value, bound);
        }
        const double real = random.nextDouble();
        EXPECT_GE(real, 0.0);
        EXPECT_LT(real, 1.0);
    }
}

TEST(DemoRandom, RefusesABoundBelowOne)
{
    DemoRandom random(42);
    for (qint64 bound : {qint64(0), qint64(-1)})
        EXPECT_THROW(random.nextInt(bound), std::invalid_argument) << bound;
}
