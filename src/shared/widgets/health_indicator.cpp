/*
 * Turns a score into a level, a word, a colour role and a percent, and paints it as a ring.
 * HealthRing stores the score alone and derives the rest through the free functions at each read,
 * so one change signal serves them all.
 */
#include "shared/widgets/health_indicator.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace health_indicator {

Level levelOf(double score)
{
    // Not a number fails both comparisons and so ends as poor. The level comes from the unrounded
    // score: 0.698 is fair although percentOf gives 70.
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
    // Tested first, because std::clamp would let not a number through and std::lround has no
    // defined result for it.
    if (std::isnan(score))
        return 0;
    const double percent = std::clamp(score * 100.0, 0.0, 100.0);
    return static_cast<int>(std::lround(percent));
}

}  // namespace health_indicator

HealthRing::HealthRing(QQuickItem* parent) : PaintedRing(4, parent) {}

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
    const QRectF circle = circleFor(std::min(width(), height()));
    if (circle.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QColor track = color();
    // Scales the colour's own alpha: a colour at 0.5 gives a track at 0.1.
    track.setAlphaF(color().alphaF() * 0.2f);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track, strokeWidth()));
    painter->drawEllipse(circle);
    // Flat caps end the arc exactly at its share; round ones would reach past it.
    drawShare(painter, circle, score_, QPen(color(), strokeWidth(), Qt::SolidLine, Qt::FlatCap));
}

void HealthRing::setScore(double score)
{
    if (score == score_)
        return;
    score_ = score;
    emit scoreChanged();
    update();
}

}  // namespace kestrune
