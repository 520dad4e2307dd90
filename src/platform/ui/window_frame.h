#pragma once
// Where a main window first opens: as large as it prefers, but with its frame (title bar and
// borders) inside the free area of its screen (the screen less its panels, in logical pixels, so
// at any scale), never below its minimum, and centred on that area.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

namespace kestrune::ui {

// What the window manager adds around a window's content, as much as the usual title bars and
// borders take; the content's frame is only known once the window is shown.
struct FrameMargins {
    int side = 8;
    int top = 40;
    int bottom = 8;
};

// The content's geometry (as QWindow::setGeometry takes it) for a screen whose free area is
// `available`. Where even the minimum does not fit, the window opens at the area's top left.
QRect firstWindowGeometry(const QRect& available, QSize preferred, QSize minimum, FrameMargins margins = {});

// The same for QML, on the screen under the pointer (the primary screen where that is unknown).
class WindowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QRect firstGeometry(QSize preferred, QSize minimum) const;
};

}  // namespace kestrune::ui
