// The health indicator: the level, word and colour of a score, the rounded percent, and the
// painted ring probed pixel by pixel (from twelve o'clock clockwise over the track).
#include "core/theme/theme.h"
#include "shared/widgets/health_indicator.h"
#include "support/screen/screen_harness.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QQuickWindow>

#include <cmath>
#include <limits>

namespace kestrune {
namespace {

using health_indicator::Level;

// The level follows the raw score and not the rounded percent, so two scores that both read 70 can
// differ in level: 0.7 is good, 0.6999 is fair. Both thresholds, 0.7 and 0.4, belong to the higher
// level. A half rounds up: 0.625 is 62.5 percent and reads 63.
TEST(HealthIndicatorLevels, ThresholdsWordsAndRoundedPercent)
{
    struct Case {
        double score;
        Level level;
        const char* word;
        const char* role;
        int percent;
    };
    const Case cases[] = {
        {1.0, Level::good, "Good", "healthGood", 100},
        {0.7, Level::good, "Good", "healthGood", 70},
        {0.6999, Level::fair, "Fair", "healthFair", 70},
        {0.625, Level::fair, "Fair", "healthFair", 63},
        {0.4, Level::fair, "Fair", "healthFair", 40},
        {0.3999, Level::poor, "Poor", "healthPoor", 40},
        {0.0, Level::poor, "Poor", "healthPoor", 0},
        // Outside 0-1 or not a number: no undefined conversion, the nearest end.
        {1.7, Level::good, "Good", "healthGood", 100},
        {-0.2, Level::poor, "Poor", "healthPoor", 0},
        {std::numeric_limits<double>::quiet_NaN(), Level::poor, "Poor", "healthPoor", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(health_indicator::levelOf(c.score), c.level);
        EXPECT_EQ(health_indicator::wordOf(c.level), QString::fromLatin1(c.word));
        EXPECT_EQ(health_indicator::colorRoleOf(c.level), QString::fromLatin1(c.role));
        EXPECT_EQ(health_indicator::percentOf(c.score), c.percent);
    }
}

// Allows 24 of 255 steps in each channel, which leaves room for smoothed edges and rounding in
// painted pixels. Alpha is not compared.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24
           && std::abs(a.blue() - b.blue()) <= 24;
}

QColor blend(QColor over, QColor under, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(over.redF() * alpha + under.redF() * (1 - alpha)),
                            static_cast<float>(over.greenF() * alpha + under.greenF() * (1 - alpha)),
                            static_cast<float>(over.blueF() * alpha + under.blueF() * (1 - alpha)));
}

class HealthIndicatorQml : public ::testing::Test {
protected:
    // Shows one indicator of `score` and `size` on the surface colour.
    void show(double score, int size, bool showLabel)
    {
        const QString path = dataFolder.path() + "/indicator.qml";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Numbers go into the QML text with up to six significant digits, enough for the scores
        // used here.
        file.write(QStringLiteral("import QtQuick\nimport Kestrune\n"
                                  "Rectangle { property QtObject viewModel; color: Theme.surface\n"
                                  "  HealthIndicator { objectName: \"gauge\"; x: 10; y: 10; score: %1; size: %2;"
                                  " showLabel: %3 } }\n")
                       .arg(score)
                       .arg(size)
                       .arg(showLabel ? "true" : "false")
                       .toUtf8());
        // Closing flushes the buffered text; the loader could otherwise read an incomplete file.
        file.close();
        ASSERT_TRUE(screen.loadScreen(QUrl::fromLocalFile(path), nullptr, QSize(200, 160)));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("gauge.ring"); }));
    }
    // Reads the colour from the screen's theme, so the expectations follow the palette instead of
    // fixed values.
    QColor role(const char* name) { return screen.theme().value(QString::fromLatin1(name)).value<QColor>(); }
    // The window's pixel at a point of the ring given in the ring's own coordinates.
    QColor ringPixel(QPointF at)
    {
        const QImage image = screen.window()->grabWindow();
        // The indicator sits at 10, 10 in the window, so a ring point has to be mapped before the
        // lookup. Image pixels and scene units match at a device pixel ratio of 1.
        return image.pixelColor(screen.find("gauge.ring")->mapToScene(at).toPoint());
    }
    // The point on the ring's stroke at `degrees` clockwise from twelve o'clock.
    QPointF onRing(double degrees, double size)
    {
        // Keeps the point 2 pixels inside the ring's edge: a size of 100 gives a radius of 48.
        const double radius = (size - 4) / 2;
        const double a = degrees * M_PI / 180;
        // Sine drives x and cosine is subtracted for y, because y grows downwards. For a size of
        // 100, 0 degrees is (50, 2) and 90 degrees is (98, 50).
        return {size / 2 + radius * std::sin(a), size / 2 - radius * std::cos(a)};
    }

    // Declared before the screen, so the folder outlives the screen that loaded its QML from
    // there.
    test::TempDataFolder dataFolder;
    test::ScreenHarness screen;
};

TEST_F(HealthIndicatorQml, TheRingRunsClockwiseFromTwelveOverATrackOfTheLevelColour)
{
    // A quarter of the ring is 90 degrees, so the probes at 10, 45 and 80 must hit the arc and
    // those from 135 on the track.
    show(0.25, 100, false);
    const QColor poor = role("healthPoor");
    const QColor track = blend(poor, role("surface"), 0.2);
    // If the two colours were within the tolerance, the probes below could not tell arc from
    // track.
    ASSERT_FALSE(near(poor, track));
    EXPECT_TRUE(near(ringPixel(onRing(10, 100)), poor));  // just after twelve
    EXPECT_TRUE(near(ringPixel(onRing(45, 100)), poor));
    EXPECT_TRUE(near(ringPixel(onRing(80, 100)), poor));  // just before three
    EXPECT_TRUE(near(ringPixel(onRing(135, 100)), track));
    EXPECT_TRUE(near(ringPixel(onRing(270, 100)), track));  // nine o'clock
    EXPECT_TRUE(near(ringPixel(onRing(350, 100)), track));  // just before twelve
    EXPECT_EQ(screen.text("gauge.percent"), "25");
    EXPECT_FALSE(screen.isShown("gauge.word"));
}

TEST_F(HealthIndicatorQml, APercentRoundsHalfUpAndTheWordFollowsInTheLevelColour)
{
    show(0.625, 72, true);
    EXPECT_EQ(screen.text("gauge.percent"), "63");
    EXPECT_TRUE(screen.isShown("gauge.word"));
    EXPECT_EQ(screen.text("gauge.word"), "Fair");
    // The level's colour at the tone that reads on a card.
    EXPECT_EQ(screen.find("gauge.word")->property("color").value<QColor>(),
              screen.theme().textOn(role("healthFair"), role("surfaceContainerLow")));
    // 0.3 x 72 is 21.6, and the whole pixel size drops the fraction.
    EXPECT_EQ(screen.find("gauge.percent")->property("font").value<QFont>().pixelSize(), 21);  // 0.3 x 72
}

TEST_F(HealthIndicatorQml, AFullScoreFillsTheRing)
{
    show(1.0, 100, false);
    const QColor good = role("healthGood");
    // 0 and 355 lie on either side of the place where the arc meets itself, so a gap there would
    // show.
    for (double degrees : {0.0, 90.0, 180.0, 270.0, 355.0})
        EXPECT_TRUE(near(ringPixel(onRing(degrees, 100)), good)) << degrees;
    EXPECT_EQ(screen.text("gauge.percent"), "100");
}

TEST_F(HealthIndicatorQml, AZeroScoreShowsOnlyTheTrack)
{
    show(0.0, 100, false);
    // A score of 0 is poor, so the track takes its tint from that level's colour.
    const QColor track = blend(role("healthPoor"), role("surface"), 0.2);
    // Five degrees is about 4 pixels along the stroke from twelve, where even a short arc would
    // begin.
    for (double degrees : {5.0, 90.0, 180.0, 270.0})
        EXPECT_TRUE(near(ringPixel(onRing(degrees, 100)), track)) << degrees;
    EXPECT_EQ(screen.text("gauge.percent"), "0");
}

}  // namespace
}  // namespace kestrune
