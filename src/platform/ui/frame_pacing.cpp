#include "platform/ui/frame_pacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kestrune::ui {

namespace {
constexpr double kFallbackRefreshHz = 60.0;
}  // namespace

FramePacer::FramePacer(QQuickWindow* window, double intervalMs)
    : QObject(window), window_(window), intervalNs_(static_cast<qint64>(std::llround(intervalMs * 1e6)))
{
    held_.setSingleShot(true);
    held_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&held_, &QTimer::timeout, this, [this] {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
    });
    window->installEventFilter(this);
}

double FramePacer::intervalFor(const QQuickWindow* window)
{
    const QScreen* screen = window->screen();
    const double hz = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : kFallbackRefreshHz;
    return 0.9 * 1000.0 / hz;
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    if (sinceFrame_.isValid() && sinceFrame_.nsecsElapsed() < intervalNs_) {
        if (!held_.isActive()) {
            const qint64 waitNs = intervalNs_ - sinceFrame_.nsecsElapsed();
            held_.start(static_cast<int>(std::max<qint64>(1, (waitNs + 999'999) / 1'000'000)));
        }
        return true;
    }
    held_.stop();
    sinceFrame_.start();
    return false;
}

void paceFrames(QQuickWindow* window)
{
    const QSGRendererInterface* renderer = window->rendererInterface();
    const QSGRendererInterface::GraphicsApi api = renderer ? renderer->graphicsApi() : QQuickWindow::graphicsApi();
    if (api == QSGRendererInterface::Software)
        new FramePacer(window, FramePacer::intervalFor(window));
}

}  // namespace kestrune::ui
