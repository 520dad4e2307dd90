#include "shared/widgets/health_indicator.h"

#include <QCoreApplication>
#include <QPainter>
#include <QtQml>

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace health_indicator {

Level levelOf(double score)
{
    if (score >= 0.7)
        return Level::good;
    if (score >= 0.4)
        return Level::fair;
    return Level::poor;
}

QString wordOf(Level level)
{
    switch (level) {
    case Level::good: return QStringLiteral("Good");
    case Level::fair: return QStringLiteral("Fair");
    case Level::poor: return QStringLiteral("Poor");
    }
    return QStringLiteral("Poor");
}

QString colorRoleOf(Level level)
{
    switch (level) {
    case Level::good: return QStringLiteral("healthGood");
    case Level::fair: return QStringLiteral("healthFair");
    case Level::poor: return QStringLiteral("healthPoor");
    }
    return QStringLiteral("healthPoor");
}

int percentOf(double score)
{
    if (std::isnan(score))
        return 0;
    const double percent = std::clamp(score * 100.0, 0.0, 100.0);
    return static_cast<int>(std::lround(percent));
}

}  // namespace health_indicator

namespace {

void registerHealthRing()
{
    qmlRegisterType<HealthRing>("Kestrune.Widgets", 1, 0, "HealthRing");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerHealthRing)

HealthRing::HealthRing(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QString HealthRing::colorRole() const
{
    return health_indicator::colorRoleOf(health_indicator::levelOf(score_));
}

QString HealthRing::word() const
{
    return health_indicator::wordOf(health_indicator::levelOf(score_));
}

QString HealthRing::percentText() const
{
    return QString::number(health_indicator::percentOf(score_));
}

void HealthRing::paint(QPainter* painter)
{
    const double share = std::isnan(score_) ? 0.0 : std::clamp(score_, 0.0, 1.0);
    const double radius = (std::min(width(), height()) - strokeWidth_) / 2;
    if (!(radius > 0))
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2, height() / 2);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QColor track = color_;
    track.setAlphaF(color_.alphaF() * 0.2f);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track, strokeWidth_));
    painter->drawEllipse(circle);
    if (share <= 0)
        return;
    painter->setPen(QPen(color_, strokeWidth_, Qt::SolidLine, Qt::FlatCap));
    if (share >= 1.0) {
        painter->drawEllipse(circle);
        return;
    }
    // QPainter's angles are in 1/16 degree, counter-clockwise from three o'clock.
    painter->drawArc(circle, 90 * 16, -static_cast<int>(std::lround(share * 360.0 * 16.0)));
}

void HealthRing::setScore(double score)
{
    if (score == score_)
        return;
    score_ = score;
    emit scoreChanged();
    update();
}

void HealthRing::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    emit colorChanged();
    update();
}

void HealthRing::setStrokeWidth(double width)
{
    if (width == strokeWidth_)
        return;
    strokeWidth_ = width;
    emit strokeWidthChanged();
    update();
}

}  // namespace kestrune
