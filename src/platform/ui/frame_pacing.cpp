/*
 * Holds back a window's update requests until the refresh grid lets a frame start. FramePacer
 * filters the window's events and puts each UpdateRequest to RefreshGrid: one that may start
 * passes on to the window, a held one is swallowed and a wake is set for its deadline. The wake
 * sends a new UpdateRequest through the same filter, so the grid decides again before anything is
 * drawn.
 */
#include "platform/ui/frame_pacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace kestrune::ui {

namespace {

constexpr double kFallbackRefreshHz = 60.0;

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 intervalNsOf(double intervalMs)
{
    // A NaN or an interval outside 1 to 1000 ms falls back to 60 Hz, which is 16,666,667 ns.
    const double ms = std::isfinite(intervalMs) && intervalMs >= 1.0 && intervalMs <= 1000.0
                          ? intervalMs
                          : 1000.0 / kFallbackRefreshHz;
    return static_cast<qint64>(std::llround(ms * 1e6));
}

}  // namespace

RefreshGrid::RefreshGrid(qint64 intervalNs) : interval_(std::max<qint64>(1, intervalNs)) {}

std::optional<qint64> RefreshGrid::ask(qint64 nowNs)
{
    if (!origin_) {
        origin_ = nowNs;
        return std::nullopt;
    }
    const qint64 since = std::max<qint64>(0, nowNs - *origin_);
    const qint64 slot = since / interval_;
    // With an interval of 10 and a first frame at 0, a request at 3 waits for 10. If slot 1 had
    // the last frame and nothing waits, a request at 26 is past the middle of slot 2 and waits for
    // 30; a frame already due in slot 2 would start at 26, however late.
    if (slot > lastSlot_) {
        const bool due = waitingFor_ && slot >= *waitingFor_;
        if (due || since - slot * interval_ <= interval_ / 2) {
            lastSlot_ = slot;
            waitingFor_.reset();
            return std::nullopt;
        }
    }
    waitingFor_ = std::max(lastSlot_, slot) + 1;
    return *origin_ + *waitingFor_ * interval_;
}

FramePacer::FramePacer(QObject* window, double intervalMs, Clock clock)
    : QObject(window),
      window_(window),
      clock_(clock ? std::move(clock) : Clock(monotonicNs)),
      grid_(intervalNsOf(intervalMs))
{
#ifdef Q_OS_LINUX
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        timerNotifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
        QObject::connect(timerNotifier_.get(), &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            // Nothing to read after a cancel that came after the descriptor was seen readable.
            if (::read(timerFd_, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations))
                woken();
        });
    }
#endif
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fallback_, &QTimer::timeout, this, [this] { woken(); });
    window->installEventFilter(this);
}

FramePacer::~FramePacer()
{
    // The notifier must go before the descriptor it watches is closed.
    timerNotifier_.reset();
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0)
        ::close(timerFd_);
#endif
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    const qint64 now = clock_();
    const std::optional<qint64> deadline = grid_.ask(now);
    if (!deadline) {
        cancelWake();
        return false;
    }
    // Further requests during a wait share the wake already set, as their deadline is the same.
    if (!waiting_)
        wakeIn(*deadline - now);
    return true;
}

void FramePacer::wakeIn(qint64 ns)
{
    waiting_ = true;
    // A zero time would disarm the descriptor instead of firing it.
    ns = std::max<qint64>(ns, 1000);
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0) {
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        at.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (::timerfd_settime(timerFd_, 0, &at, nullptr) == 0)
            return;
    }
#endif
    // Rounded up, 16,666,667 ns to 17 ms, because a wake before the deadline would only be held
    // again.
    fallback_.start(static_cast<int>(std::min<qint64>((ns + 999'999) / 1'000'000, 1000)));
}

void FramePacer::cancelWake()
{
    if (!waiting_)
        return;
    waiting_ = false;
    fallback_.stop();
#ifdef Q_OS_LINUX
    if (timerFd_ >= 0) {
        const itimerspec off{};
        ::timerfd_settime(timerFd_, 0, &off, nullptr);
    }
#endif
}

void FramePacer::woken()
{
    if (!waiting_)
        return;
    // Cleared before sending, since the filter runs inside sendEvent and must be able to set a new
    // wake if the grid still says to wait.
    waiting_ = false;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
}

double refreshIntervalMs(const QWindow* window)
{
    const QScreen* screen = window->screen();
    const double hz = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : kFallbackRefreshHz;
    return 1000.0 / hz;
}

void paceFrames(QQuickWindow* window)
{
    const QSGRendererInterface* renderer = window->rendererInterface();
    const QSGRendererInterface::GraphicsApi api = renderer ? renderer->graphicsApi() : QQuickWindow::graphicsApi();
    // Not kept here: the window owns the pacer as its child.
    if (api == QSGRendererInterface::Software)
        new FramePacer(window, refreshIntervalMs(window));
}

}  // namespace kestrune::ui
