#pragma once
// What the benchmarks that show a window share: waiting on the event loop without spinning, finding
// items of the page shown, the frames a window draws, the renderer it draws with, and peak memory.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrune::bench {

// Runs the event loop for `ms`, sleeping between events.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds (checked every couple of milliseconds) or `ms` pass.
inline bool until(const std::function<bool()>& done, int ms = 30000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= ms)
            loop.quit();
    });
    check.start(2);
    loop.exec();
    return done();
}

// Pages made by a StackView have no QObject parent in the window: walk the item tree.
inline QQuickItem* findVisible(QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->width() > 0)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem* visibleItem(QQuickWindow* window, const char* name)
{
    return findVisible(window->contentItem(), QString::fromLatin1(name));
}

// Watches `window` for its first frame that starts with `ready()` true, and calls `shown` once as
// that frame is swapped, on the thread that swaps it. `ready` is asked after polish, before the
// scene is synchronised (the item tree holds still then, also on a render thread), so the frame
// that starts with what it looks for in the tree is the first that shows it. Watches while it lives.
class FirstFrameWatch {
public:
    FirstFrameWatch(QQuickWindow* window, std::function<bool()> ready, std::function<void()> shown)
        : ready_(std::move(ready)), shown_(std::move(shown))
    {
        check_ = QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                if (!isReady_)
                    isReady_ = ready_();
            },
            Qt::DirectConnection);
        swapped_ = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                if (isReady_ && !told_.exchange(true))
                    shown_();
            },
            Qt::DirectConnection);
    }
    // The same for the first frame that shows the visible item named `name`.
    FirstFrameWatch(QQuickWindow* window, const char* name, std::function<void()> shown)
        : FirstFrameWatch(
            window, [window, name] { return visibleItem(window, name) != nullptr; }, std::move(shown))
    {
    }
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;
    ~FirstFrameWatch()
    {
        QObject::disconnect(check_);
        QObject::disconnect(swapped_);
    }

private:
    std::function<bool()> ready_;
    std::function<void()> shown_;
    std::atomic<bool> isReady_ = false;
    std::atomic<bool> told_ = false;
    QMetaObject::Connection check_;
    QMetaObject::Connection swapped_;
};

// The graphics API the window renders with, once it has been shown.
inline const char* rendererName(QQuickWindow* window)
{
    const QSGRendererInterface* renderer = window->rendererInterface();
    switch (renderer ? renderer->graphicsApi() : QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::Software: return "software";
    case QSGRendererInterface::OpenGL: return "opengl";
    case QSGRendererInterface::Vulkan: return "vulkan";
    default: return "other";
    }
}

// The window's frames: when each was swapped, when it started (the end of its animation step,
// before polish, sync and render) and how long its work took, from that start to the swap. The
// software renderer hands each frame to the display as soon as it is drawn, so the swaps carry the
// frames' own work; their starts are what the window's pacing sets. Frames are swapped on the
// render thread, which may not be this one.
class FrameRecorder {
public:
    explicit FrameRecorder(QQuickWindow* window)
    {
        clock_.start();
        QObject::connect(
            window, &QQuickWindow::afterAnimating, window,
            [this] {
                std::lock_guard lock(lock_);
                frameStart_ = clock_.nsecsElapsed();
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                std::lock_guard lock(lock_);
                const qint64 now = clock_.nsecsElapsed();
                swaps_.push_back(now);
                if (frameStart_ >= 0) {
                    starts_.push_back(frameStart_);
                    work_.push_back(now - frameStart_);
                }
                frameStart_ = -1;
            },
            Qt::DirectConnection);
    }

    qint64 now() const { return clock_.nsecsElapsed(); }

    size_t swapCount()
    {
        std::lock_guard lock(lock_);
        return swaps_.size();
    }

    struct Frames {
        std::vector<qint64> swaps;   // ns since the recorder was made
        std::vector<qint64> starts;  // ns since the recorder was made
        std::vector<qint64> work;    // ns per frame
    };

    Frames take()
    {
        std::lock_guard lock(lock_);
        return {std::exchange(swaps_, {}), std::exchange(starts_, {}), std::exchange(work_, {})};
    }

private:
    QElapsedTimer clock_;
    std::mutex lock_;
    qint64 frameStart_ = -1;
    std::vector<qint64> swaps_;
    std::vector<qint64> starts_;
    std::vector<qint64> work_;
};

// The intervals between successive times (ns), in ms.
inline std::vector<double> intervalsMs(const std::vector<qint64>& times)
{
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i)
        intervals.push_back(static_cast<double>(times[i] - times[i - 1]) / 1e6);
    return intervals;
}

// Scrolls the list (a Flickable) from its top to its end by `stepPx` a frame. As a scroll animation
// does, each frame's animation step moves it on, and the move asks for the next frame, so the
// host's wait before that frame runs while this one is drawn. False when the end was not reached
// within `timeoutMs`.
inline bool scrollToEnd(QQuickWindow* window, QQuickItem* list, double stepPx, int timeoutMs = 120000)
{
    const double end = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
    double y = 0;
    list->setProperty("contentY", y);
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::afterAnimating, &loop, [&] {
        if (y >= end) {
            loop.quit();
            return;
        }
        y = std::min(end, y + stepPx);
        list->setProperty("contentY", y);
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    return y >= end;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// The share of the intervals between frames that lie within 1 ms of the display's refresh
// interval `refreshMs`: frames drawn one per refresh.
inline double shareWithinRefresh(const std::vector<double>& intervalsMs, double refreshMs)
{
    if (intervalsMs.empty())
        return 0;
    const auto within = std::count_if(intervalsMs.begin(), intervalsMs.end(), [refreshMs](double ms) {
        return ms >= refreshMs - 1.0 && ms <= refreshMs + 1.0;
    });
    return static_cast<double>(within) / static_cast<double>(intervalsMs.size());
}

// The process's peak resident memory so far, in MB.
inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace kestrune::bench
