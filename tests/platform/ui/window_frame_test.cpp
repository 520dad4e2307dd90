// Where the main window first opens: its frame within the screen's free area at any scale (the
// area is in logical pixels), at most the size it prefers, never below its minimum, centred.
#include "platform/ui/window_frame.h"

#include <gtest/gtest.h>

using namespace kestrune::ui;

namespace {

TEST(FirstWindowGeometry, FitsTheFreeAreaOfEachScreenCentred)
{
    const QSize preferred(1280, 800);
    const QSize minimum(640, 400);
    const FrameMargins margins;
    struct Case {
        const char* screen;
        QRect available;
        QSize size;
    };
    const Case cases[] = {
        // Room to spare: the preferred size.
        {"2560x1440", QRect(0, 0, 2560, 1400), QSize(1280, 800)},
        {"1600x1000 under Xvfb", QRect(0, 0, 1600, 1000), QSize(1280, 800)},
        // A laptop with a panel of 27 at the top: the rows below still show.
        {"1366x768", QRect(0, 27, 1366, 741), QSize(1280, 693)},
        // 1600x1000 at scale 2 is 800x500 logical pixels, less its panel.
        {"1600x1000 at scale 2", QRect(0, 14, 800, 486), QSize(784, 438)},
        // A second screen to the right.
        {"second 1920x1080", QRect(1920, 0, 1920, 1040), QSize(1280, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const QRect geometry = firstWindowGeometry(c.available, preferred, minimum);
        EXPECT_EQ(geometry.size(), c.size);
        // The frame around it lies inside the area, centred.
        const QRect frame = geometry.adjusted(-margins.side, -margins.top, margins.side, margins.bottom);
        EXPECT_TRUE(c.available.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_LE(std::abs(frame.center().x() - c.available.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - c.available.center().y()), 1);
    }
}

TEST(FirstWindowGeometry, ASmallerScreenThanTheMinimumGetsTheMinimumAtItsTopLeft)
{
    const QRect available(0, 0, 600, 380);
    const QRect geometry = firstWindowGeometry(available, QSize(1280, 800), QSize(640, 400));
    EXPECT_EQ(geometry.size(), QSize(640, 400));
    const FrameMargins margins;
    EXPECT_EQ(geometry.topLeft(), QPoint(margins.side, margins.top));
}

}  // namespace
