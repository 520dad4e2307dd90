#pragma once
// What the velocity chart shows, worked out from the snapshots it is given: the bars of the most
// recent iterations (height, colour class, label, tooltip), the axis, the average line and the
// trend. Kept apart from Qt Quick so that the figures are tested as plain values.

#include "features/planning/domain/velocity.h"

#include <QColor>
#include <QList>
#include <QString>

namespace kestrune {

// One bar of the chart.
struct VelocityBar {
    double height = 0;           // logical pixels above the bottom of the plot
    double velocity = 0;         // points per weekday
    double completionRatio = 0;  // completed / planned, 0 without planned points
    QString label;               // the iteration's short name
    QString tooltip;             // "2.4 pts/day\n85% completed"
    QString spoken;              // to a screen reader: "Sprint 12: 2.4 pts/day, 85% completed"

    bool operator==(const VelocityBar&) const = default;
};

struct VelocityChartFigures {
    QList<VelocityBar> bars;  // oldest shown iteration first
    double maxVelocity = 0;
    double average = 0;            // over every snapshot given, not only the shown ones
    int trend = 0;                 // +1, 0 or -1, over every snapshot given
    double averageLineHeight = 0;  // logical pixels above the bottom of the plot
};

// The figures for `snapshots` drawn as at most `maxBars` bars in a plot `plotHeight` high.
VelocityChartFigures velocityChartFigures(const QList<VelocitySnapshotEntity>& snapshots, qint64 maxBars,
                                          double plotHeight);

// The short label under a bar: "Sprint 12" -> "S12", "Iteration 7" -> "I7", names of up to four
// characters unchanged, else their first four characters.
QString formatIterationName(const QString& name);

// The bar's colour by completion ratio: green from 0.9, primary from 0.7, orange from 0.5, else
// the error colour.
QColor velocityBarColor(double completionRatio, const QColor& primary, const QColor& error);

// A number with exactly one digit after the decimal point, as every velocity is shown.
QString oneDecimal(double value);

}  // namespace kestrune
