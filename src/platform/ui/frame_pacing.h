#pragma once
// Frames of a window drawn by Qt Quick's software renderer at most about once per display refresh.
// That renderer draws a frame a few milliseconds after each update request, whatever the display,
// so a window whose contents change more often than the display refreshes (a sync's progress
// every few milliseconds) drew far more frames than can be seen, each costing the event loop its
// polish and paint. A request that comes sooner than that after the last frame waits until the
// interval is over; the changes it stands for are drawn together then.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QQuickWindow;

namespace kestrune::ui {

class FramePacer : public QObject {
public:
    // Paces `window`, whose child it becomes; frames start at least `intervalMs` apart.
    FramePacer(QQuickWindow* window, double intervalMs);

    // The interval for `window`'s screen: its refresh interval less a tenth, so that a frame due
    // at the refresh is never held back by a timer's lateness.
    static double intervalFor(const QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* window_;
    qint64 intervalNs_;
    QElapsedTimer sinceFrame_;
    QTimer held_;
};

// Paces `window` when it draws with the software renderer; other renderers wait for the display's
// refresh by themselves.
void paceFrames(QQuickWindow* window);

}  // namespace kestrune::ui
