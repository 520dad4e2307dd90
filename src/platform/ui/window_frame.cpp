/*
 * Works out where a window's content goes when it first opens. WindowPlacement::firstGeometry
 * picks the screen and hands its free area to firstWindowGeometry, which is arithmetic on its
 * arguments alone.
 */
#include "platform/ui/window_frame.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kestrune::ui {

QRect firstWindowGeometry(const QRect& available, QSize preferred, QSize minimum, FrameMargins margins)
{
    const int roomWidth = available.width() - 2 * margins.side;
    const int roomHeight = available.height() - margins.top - margins.bottom;
    // The minimum is applied last, so it wins over the room. With 1000 x 700 free, 1280 x 800
    // preferred, 640 x 400 minimum and the default margins, the room and the result are 984 x 652,
    // placed at (8, 40).
    const int width = std::max(minimum.width(), std::min(preferred.width(), roomWidth));
    const int height = std::max(minimum.height(), std::min(preferred.height(), roomHeight));
    // The frame centred; a frame larger than the area keeps its title bar on the screen.
    const int frameX = available.x() + std::max(0, (available.width() - width - 2 * margins.side) / 2);
    const int frameY = available.y() + std::max(0, (available.height() - height - margins.top - margins.bottom) / 2);
    return QRect(frameX + margins.side, frameY + margins.top, width, height);
}

QRect WindowPlacement::firstGeometry(QSize preferred, QSize minimum) const
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen there is no area to fit into, so the preferred size is taken as it is.
    if (!screen)
        return QRect(QPoint(0, 0), preferred);
    return firstWindowGeometry(screen->availableGeometry(), preferred, minimum);
}

}  // namespace kestrune::ui
