#pragma once
// Frames of a window drawn by Qt Quick's software renderer once per display refresh while something
// changes, each started on a refresh's deadline. That renderer draws a frame a few milliseconds
// after each update request, whatever the display, so a window whose contents change more often
// than the display refreshes (a sync's progress every few milliseconds) drew far more frames than
// can be seen, each costing the event loop its polish and paint. It hears nothing of the display's
// refresh either, so the refreshes are taken as a grid of the refresh interval laid from the first
// frame on. Pacing from the last frame's start instead drifts against the display: now and then two
// frames fall in one refresh, and a late timer leaves a refresh without one.

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QQuickWindow;
class QSocketNotifier;
class QWindow;

namespace kestrune::ui {

// When frames may start: at most one in each refresh interval of a grid laid from the first
// frame's start, the interval's own deadline for a frame asked for while the one before was
// drawn. Times in monotonic nanoseconds.
class RefreshGrid {
public:
    explicit RefreshGrid(qint64 intervalNs);

    // A frame is asked for at `nowNs`. Nothing when it starts now (the first one, one that was
    // waiting for this interval, or one asked for in the first half of an interval without a
    // frame); otherwise the deadline it waits for. A frame asked for late in an interval waits for
    // the next: started there, it would be finished only with the next refresh's frame.
    std::optional<qint64> ask(qint64 nowNs);

    qint64 intervalNs() const { return interval_; }

private:
    qint64 interval_;
    std::optional<qint64> origin_;
    qint64 lastSlot_ = 0;               // the interval of the last frame started, counted from the origin
    std::optional<qint64> waitingFor_;  // the interval a held frame is due in
};

class FramePacer : public QObject {
public:
    using Clock = std::function<qint64()>;  // monotonic nanoseconds

    // Paces the update requests of `window` (a window, or in a test any object), whose child it
    // becomes, on a grid of `intervalMs`.
    FramePacer(QObject* window, double intervalMs, Clock clock = {});
    ~FramePacer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wakeIn(qint64 ns);
    void cancelWake();
    void woken();

    QObject* window_;
    Clock clock_;
    RefreshGrid grid_;
    bool waiting_ = false;
    // The wake at a deadline: a timer descriptor, exact to the microsecond, where the system has
    // one; a millisecond timer, rounded up, where not.
    int timerFd_ = -1;
    std::unique_ptr<QSocketNotifier> timerNotifier_;
    QTimer fallback_;
};

// The refresh interval of `window`'s screen, in milliseconds; 60 Hz where the screen gives none.
double refreshIntervalMs(const QWindow* window);

// Paces `window` when it draws with the software renderer; other renderers wait for the display's
// refresh by themselves.
void paceFrames(QQuickWindow* window);

}  // namespace kestrune::ui
