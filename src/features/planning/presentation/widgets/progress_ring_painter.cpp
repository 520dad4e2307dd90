/*
 * Strokes the track first and the progress over it; each setter stores its value, emits its signal
 * and schedules the repaint that shows it.
 */
#include "features/planning/presentation/widgets/progress_ring_painter.h"

#include <QCoreApplication>
#include <QPainter>

namespace kestrune {

ProgressRingPainter::ProgressRingPainter(QQuickItem* parent) : PaintedRing(6, parent) {}

void ProgressRingPainter::paint(QPainter* painter)
{
    // Progress outside 0-1 (or not a number) draws as the nearest end.
    const QRectF circle = circleFor(width());
    if (circle.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), strokeWidth());
    pen.setCapStyle(Qt::RoundCap);
    if (trackColor_.alpha() > 0) {
        // A copy of the pen, so both strokes keep the same width and caps and differ only in
        // colour.
        QPen track = pen;
        track.setColor(trackColor_);
        drawShare(painter, circle, 1.0, track);
    }
    drawShare(painter, circle, progress_, pen);
}

void ProgressRingPainter::setTrackColor(const QColor& color)
{
    // An equal colour neither signals nor repaints.
    if (color == trackColor_)
        return;
    trackColor_ = color;
    emit trackColorChanged();
    update();
}

void ProgressRingPainter::setProgress(double progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    emit progressChanged();
    update();
}

}  // namespace kestrune
