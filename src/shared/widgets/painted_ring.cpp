/*
 * Holds the geometry and drawing that the ring items share. A subclass's paint asks circleFor for
 * the circle, stops when it is empty, and then strokes it, with drawShare where it shows a part of
 * a turn.
 */
#include "shared/widgets/painted_ring.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrune {

PaintedRing::PaintedRing(double strokeWidth, QQuickItem* parent) : QQuickPaintedItem(parent), strokeWidth_(strokeWidth)
{
    setAntialiasing(true);
}

QRectF PaintedRing::circleFor(double side) const
{
    // The pen straddles the outline, half its width on each side: side 16 and stroke 2 give radius
    // 7, with the outer edge at 8.
    const double radius = (side - strokeWidth_) / 2;
    // Written as a negation so that a radius that is not a number also gives the empty circle.
    if (!(radius > 0))
        return {};
    const QPointF centre(width() / 2, height() / 2);
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

void PaintedRing::drawShare(QPainter* painter, const QRectF& circle, double share, const QPen& pen)
{
    const double clamped = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    if (clamped <= 0)
        return;
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (clamped >= 1.0) {
        painter->drawEllipse(circle);
        return;
    }
    // QPainter's angles are in 1/16 degree, counter-clockwise from three o'clock.
    painter->drawArc(circle, 90 * 16, -static_cast<int>(std::lround(clamped * 360.0 * 16.0)));
}

void PaintedRing::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void PaintedRing::setStrokeWidth(double width)
{
    if (width == strokeWidth_)
        return;
    strokeWidth_ = width;
    emit strokeWidthChanged();
    update();
}

}  // namespace kestrune
