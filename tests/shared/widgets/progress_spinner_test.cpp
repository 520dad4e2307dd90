// The progress spinner: three quarters of the ring from twelve o'clock clockwise, probed pixel by pixel,
// that moves on by a twelfth of a turn at each step while it runs and stays put while it does not.
#include "core/theme/theme.h"
#include "shared/widgets/progress_spinner.h"
#include "support/screen/screen_harness.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QQuickWindow>

#include <cmath>

namespace kestrune {
namespace {

// Each test calls show() first: it loads the scene and sets spinner, which drawnAt() dereferences.
class ProgressSpinnerQml : public ::testing::Test {
protected:
    void show(bool running)
    {
        const QString path = dataFolder.path() + "/spinner.qml";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("import QtQuick\nimport Kestrune\n"
                                  "Rectangle { property QtObject viewModel; color: \"white\"\n"
                                  "  ProgressSpinner { objectName: \"spinner\"; x: 10; y: 10; width: 100; height: 100;"
                                  " color: \"black\"; running: %1 } }\n")
                       .arg(running ? "true" : "false")
                       .toUtf8());
        file.close();
        ASSERT_TRUE(screen.loadScreen(QUrl::fromLocalFile(path), nullptr, QSize(140, 140)));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("spinner"); }));
        spinner = qobject_cast<ProgressSpinner*>(screen.find("spinner"));
        ASSERT_NE(spinner, nullptr);
    }

    // Whether the stroke is drawn at `degrees` clockwise from twelve o'clock.
    bool drawnAt(const QImage& image, double degrees)
    {
        // The probe circle runs 1 px inside the edge of the 100 px item: radius 49 around its
        // centre (50, 50).
        const double radius = (100 - 2) / 2.0;
        const double a = degrees * M_PI / 180;
        // The y axis points down, so the cosine is subtracted: 0 degrees gives (50, 1), 90 degrees
        // gives (99, 50).
        const QPointF at(50 + radius * std::sin(a), 50 - radius * std::cos(a));
        // Mapping adds the item's offset of 10, so (99, 50) is read at pixel (109, 60). Black on
        // white, a lightness under 128 counts as stroke.
        return image.pixelColor(spinner->mapToScene(at).toPoint()).lightness() < 128;
    }

    // Members are destroyed in reverse order, so the screen goes before the folder its QML file
    // was loaded from.
    test::TempDataFolder dataFolder;
    test::ScreenHarness screen;
    ProgressSpinner* spinner = nullptr;
};

TEST_F(ProgressSpinnerQml, ThreeQuartersOfTheRingFromTwelveThatStayPutWhenNotRunning)
{
    show(false);
    const QImage image = screen.window()->grabWindow();
    // The arc spans 0 to 270 degrees; the outer probes keep 5 degrees inside its ends, clear of
    // the blended edge pixels.
    for (double degrees : {5.0, 90.0, 180.0, 265.0})
        EXPECT_TRUE(drawnAt(image, degrees)) << degrees;
    for (double degrees : {290.0, 315.0, 340.0})
        EXPECT_FALSE(drawnAt(image, degrees)) << degrees;
    EXPECT_EQ(spinner->step(), 0);
}

TEST_F(ProgressSpinnerQml, WhileRunningTheArcMovesOnATwelfthOfATurnAStep)
{
    show(true);
    ASSERT_TRUE(screen.waitUntil([&] { return spinner->step() >= 3; }));
    // Stopped before the step is read, so that the arc cannot move on between that reading and the
    // grabs below.
    spinner->setRunning(false);
    const int step = spinner->step();
    // Grabs again until the picture matches the step. At step 3 the arc starts at 90: 95 and 355
    // must be drawn, 405 (the same place as 45) must not.
    ASSERT_TRUE(screen.waitUntil([&] {
        const QImage image = screen.window()->grabWindow();
        const double start = step * 30.0;
        return drawnAt(image, start + 5) && drawnAt(image, start + 265) && !drawnAt(image, start + 315);
    }));
    EXPECT_EQ(spinner->step(), step);
}

}  // namespace
}  // namespace kestrune
