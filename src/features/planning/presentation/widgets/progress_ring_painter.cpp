#include "features/planning/presentation/widgets/progress_ring_painter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QtQml>

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

void registerProgressRingPainter()
{
    qmlRegisterType<ProgressRingPainter>("Kestrune.Widgets", 1, 0, "ProgressRingPainter");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerProgressRingPainter)

ProgressRingPainter::ProgressRingPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ProgressRingPainter::paint(QPainter* painter)
{
    // Progress outside 0-1 (or not a number) draws as the nearest end.
    const double progress = std::isnan(progress_) ? 0.0 : std::clamp(progress_, 0.0, 1.0);
    const double radius = (width() - strokeWidth_) / 2;
    if (!(radius > 0) || progress <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, strokeWidth_);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QPointF centre(width() / 2, height() / 2);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // QPainter's angles are in 1/16 degree, counter-clockwise from three o'clock.
    const int start = 90 * 16;
    const int span = -static_cast<int>(std::lround(progress * 360.0 * 16.0));
    if (progress >= 1.0)
        painter->drawEllipse(circle);
    else
        painter->drawArc(circle, start, span);
}

void ProgressRingPainter::setProgress(double progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    emit progressChanged();
    update();
}

void ProgressRingPainter::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void ProgressRingPainter::setStrokeWidth(double width)
{
    if (width == strokeWidth_)
        return;
    strokeWidth_ = width;
    emit strokeWidthChanged();
    update();
}

}  // namespace kestrune
