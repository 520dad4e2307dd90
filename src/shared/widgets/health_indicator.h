#pragma once
// The health score gauge: the level of a score (its colour role and word), the whole percent shown
// in the ring, and HealthRing, the painted ring itself (track in the level colour at 20 %, then
// the score's share of a turn from twelve o'clock clockwise). Known to QML as HealthRing in
// "Kestrune.Widgets"; HealthIndicator.qml lays the ring, the percent and the word out.

#include "shared/widgets/painted_ring.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

namespace health_indicator {

enum class Level { good, fair, poor };

// 0.7 and above good, from 0.4 fair, below (and not a number) poor.
Level levelOf(double score);
// "Good", "Fair" or "Poor".
QString wordOf(Level level);
// The theme's colour name of the level: healthGood, healthFair or healthPoor.
QString colorRoleOf(Level level);
// The score in percent, rounded half away from zero, clamped to 0-100 (not a number reads 0).
int percentOf(double score);

}  // namespace health_indicator

class HealthRing : public kestrune::PaintedRing {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double score READ score WRITE setScore NOTIFY scoreChanged)
    Q_PROPERTY(QString colorRole READ colorRole NOTIFY scoreChanged)
    Q_PROPERTY(QString word READ word NOTIFY scoreChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY scoreChanged)
    Q_PROPERTY(int percent READ percent NOTIFY scoreChanged)

public:
    explicit HealthRing(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double score() const { return score_; }
    QString colorRole() const;
    QString word() const;
    QString percentText() const;
    int percent() const { return health_indicator::percentOf(score_); }
    void setScore(double score);

signals:
    void scoreChanged();

private:
    double score_ = 0;
};

}  // namespace kestrune
