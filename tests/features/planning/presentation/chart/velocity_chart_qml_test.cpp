#include "core/theme/theme.h"
#include "features/planning/presentation/chart/velocity_chart_view_model.h"
#include "support/fixed_clock.h"
#include "support/screen/screen_harness.h"
#include "support/velocity_builders.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickWindow>

namespace kestrune {
namespace {

const QUrl kChart("qrc:/Kestrune/features/planning/presentation/chart/VelocityChart.qml");

// "Iteration <n>" of planning repository "plan", starting n fortnights after Monday 4 March 2024
// and lasting two weeks, 10 points planned.
VelocitySnapshotEntity iteration(int n, double velocity, qint64 completed)
{
    const QDateTime start = test::localTime(2024, 3, 4, 9, 0).addSecs(qint64(n) * 14 * 86'400);
    return test::velocitySnapshotWith({
        .id = QString::number(n),
        .planningRepoId = "plan",
        .iterationId = "it",
        .iterationName = "Iteration " + QString::number(n),
        .startDate = start,
        .endDate = start.addSecs(14 * 86'400),
        .completedPoints = completed,
        .velocity = velocity,
    });
}

// The colour a little above the bottom of the bar in slot `index` of `count`.
QColor barPixel(test::ScreenHarness& screen, int index, int count)
{
    QQuickItem* bars = screen.find("velocityChart.bars");
    const QPointF origin = bars->mapToScene(QPointF(0, 0));
    const double slot = bars->width() / count;
    const QImage image = screen.window()->grabWindow();
    const double dpr = screen.window()->devicePixelRatio();
    const QPointF probe(origin.x() + slot * (index + 0.5), origin.y() + bars->height() - 3);
    return image.pixelColor(int(probe.x() * dpr), int(probe.y() * dpr));
}

TEST(VelocityChartQml, ShowsTheFiguresAndPaintsBarsByCompletion)
{
    VelocityChartViewModel chart(160, 8);
    // 95 % done (green), then 40 % done (error colour) and faster, so the trend improves.
    chart.setSnapshots({iteration(1, 2.0, 9 /* 90 % */), iteration(2, 3.0, 4)});
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kChart, &chart, QSize(400, 260)));

    EXPECT_EQ(screen.text("velocityChart.average"), "2.5 pts/day avg");
    EXPECT_TRUE(screen.isShown("velocityChart.trend"));
    EXPECT_EQ(screen.text("velocityChart.trendText"), "Improving");
    EXPECT_EQ(screen.text("velocityChart.axisMax"), "3.0");
    EXPECT_EQ(screen.text("velocityChart.axisMid"), "1.5");
    EXPECT_EQ(screen.text("velocityChart.label.0"), "I1");
    EXPECT_EQ(screen.text("velocityChart.label.1"), "I2");
    EXPECT_FALSE(screen.isShown("velocityChart.empty"));

    EXPECT_EQ(barPixel(screen, 0, 2), QColor::fromRgba(0xFF4CAF50));
    EXPECT_EQ(barPixel(screen, 1, 2), screen.theme().value("error").value<QColor>());

    // The second iteration done after all: its bar, kept in place, is painted again.
    chart.setSnapshots({iteration(1, 2.0, 9), iteration(2, 3.0, 9)});
    EXPECT_EQ(barPixel(screen, 1, 2), QColor::fromRgba(0xFF4CAF50));
}

TEST(VelocityChartQml, WithoutSnapshotsShowsOnlyTheEmptyText)
{
    VelocityChartViewModel chart(160, 8);
    test::ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kChart, &chart, QSize(400, 260)));
    EXPECT_TRUE(screen.isShown("velocityChart.empty"));
    EXPECT_EQ(screen.text("velocityChart.empty"), "No velocity data yet");
    EXPECT_FALSE(screen.isShown("velocityChart.title"));
}

}  // namespace
}  // namespace kestrune
