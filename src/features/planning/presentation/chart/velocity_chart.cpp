/*
 * Turns velocity snapshots into the figures and texts the chart draws. Average and trend come from
 * the whole list, while the maximum, the bars and their heights come from the recent snapshots
 * alone. The tallest shown bar fills the plot, and the average line uses the same scale.
 */
#include "features/planning/presentation/chart/velocity_chart.h"

#include "core/theme/palette_colors.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

// The whole percent of a ratio, truncated toward zero; out-of-range values are clamped before the
// conversion so that it is always defined.
qint64 truncatedPercent(double ratio)
{
    // 199 of 200 points is 99.5 and shows as 99%, so 100% appears only once the planned points are
    // reached.
    const double percent = ratio * 100.0;
    if (!std::isfinite(percent))
        return 0;
    const double bounded = std::clamp(percent, -1e15, 1e15);
    return static_cast<qint64>(std::trunc(bounded));
}

}  // namespace

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

VelocityChartFigures velocityChartFigures(const QList<VelocitySnapshotEntity>& snapshots, qint64 maxBars,
                                          double plotHeight)
{
    VelocityChartFigures figures;
    // Set before the list is cut to maxBars, so both survive the early return when no bar is
    // shown.
    figures.average = VelocitySnapshotListExtension::averageVelocity(snapshots);
    figures.trend = VelocitySnapshotListExtension::trendDirection(snapshots);
    const QList<VelocitySnapshotEntity> shown = VelocitySnapshotListExtension::recent(snapshots, maxBars);
    if (shown.isEmpty())
        return figures;
    figures.maxVelocity = shown.constFirst().velocity();
    for (const VelocitySnapshotEntity& snapshot : shown)
        figures.maxVelocity = std::max(figures.maxVelocity, snapshot.velocity());
    // Without a positive maximum the heights stay 0, which also avoids dividing by zero.
    const bool scaled = figures.maxVelocity > 0;
    for (const VelocitySnapshotEntity& snapshot : shown) {
        VelocityBar bar;
        bar.velocity = snapshot.velocity();
        // Velocities 2 and 4 in a plot 96 high give heights 48 and 96.
        bar.height = scaled ? snapshot.velocity() / figures.maxVelocity * plotHeight : 0;
        bar.completionRatio = snapshot.plannedPoints() == 0 ? 0
                                                            : static_cast<double>(snapshot.completedPoints())
                                                                  / static_cast<double>(snapshot.plannedPoints());
        bar.label = formatIterationName(snapshot.iterationName());
        const QString perDay = oneDecimal(bar.velocity) + QStringLiteral(" pts/day");
        const QString completed =
            QString::number(truncatedPercent(bar.completionRatio)) + QStringLiteral("% completed");
        bar.tooltip = perDay + QLatin1Char('\n') + completed;
        bar.spoken = snapshot.iterationName() + QStringLiteral(": ") + perDay + QStringLiteral(", ") + completed;
        figures.bars.append(bar);
    }
    // Older snapshots count in the average, so it can exceed the shown maximum: an average of 5
    // over a maximum of 4 gives 120 in a plot of 96. VelocityBarsItem clamps the line to its top
    // edge.
    figures.averageLineHeight = scaled ? figures.average / figures.maxVelocity * plotHeight : 0;
    return figures;
}

QString formatIterationName(const QString& name)
{
    // The lower-case copy serves the prefix test alone; the rest of the label is cut from the
    // original name, so "SPRINT 12b" becomes "S12b".
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("sprint ")))
        return QLatin1Char('S') + name.mid(7);
    if (lower.startsWith(QLatin1String("iteration ")))
        return QLatin1Char('I') + name.mid(10);
    if (name.size() <= 4)
        return name;
    // Four UTF-16 units, one fewer when the fourth would split a surrogate pair.
    return name.left(name.at(3).isHighSurrogate() ? 3 : 4);
}

QColor velocityBarColor(double completionRatio, const QColor& primary, const QColor& error)
{
    // Completing more than was planned, a ratio above 1, lands here too.
    if (completionRatio >= 0.9)
        return QColor::fromRgba(palette::positive);
    if (completionRatio >= 0.7)
        return primary;
    if (completionRatio >= 0.5)
        return QColor::fromRgba(palette::caution);
    return error;
}

}  // namespace kestrune
