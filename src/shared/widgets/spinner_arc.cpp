/*
 * Paints a fixed arc with the base's circle and share helpers. It keeps no angle or timer, so the
 * item itself has to be rotated to turn it.
 */
#include "shared/widgets/spinner_arc.h"

#include <QPainter>

#include <algorithm>

namespace kestrune {

SpinnerArc::SpinnerArc(QQuickItem* parent) : PaintedRing(2, parent) {}

void SpinnerArc::paint(QPainter* painter)
{
    const QRectF circle = circleFor(std::min(width(), height()));
    if (circle.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    drawShare(painter, circle, 0.75, QPen(color(), strokeWidth(), Qt::SolidLine, Qt::RoundCap));
}

}  // namespace kestrune
