/*
 * Draws an arc that advances by timer steps. The running flag, the item's visibility and its
 * window all feed follow(), which alone starts and stops the timer; each tick moves the step and
 * asks for a repaint, and paint turns the step into a start angle.
 */
#include "shared/widgets/progress_spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace kestrune {

namespace {
// Three quarters of a turn, in QPainter's 1/16 degree.
constexpr int kArcSpan = 270 * 16;
}  // namespace

ProgressSpinner::ProgressSpinner(QQuickItem* parent) : PaintedRing(2, parent)
{
    setImplicitSize(16, 16);
    // A parent already in a window is announced while the base is constructed, before this class's
    // itemChange can be reached, so the state is read here.
    follow();
}

void ProgressSpinner::paint(QPainter* painter)
{
    const QRectF circle = circleFor(std::min(width(), height()));
    if (circle.isEmpty())
        return;
    QPen pen(color(), strokeWidth());
    pen.setCapStyle(Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // From twelve o'clock, clockwise by the step; QPainter counts counter-clockwise from three.
    const int start = (90 - step_ * (360 / stepsPerTurn)) * 16;
    // Step 1 starts at (90 - 30) * 16 = 960, which is one o'clock. The negative span runs
    // clockwise.
    painter->drawArc(circle, start, -kArcSpan);
}

void ProgressSpinner::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    emit runningChanged();
    follow();
}

void ProgressSpinner::itemChange(ItemChange change, const ItemChangeData& value)
{
    PaintedRing::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        follow();
}

void ProgressSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId()) {
        PaintedRing::timerEvent(event);
        return;
    }
    step_ = (step_ + 1) % stepsPerTurn;
    emit stepChanged();
    update();
}

void ProgressSpinner::follow()
{
    const bool turning = running_ && isVisible() && window();
    // A timer already running is left alone, since a restart would delay its next step.
    if (turning && !timer_.isActive())
        timer_.start(stepIntervalMs, this);
    else if (!turning)
        timer_.stop();
}

}  // namespace kestrune
