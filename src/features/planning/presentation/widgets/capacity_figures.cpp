/*
 * Turns a team's rate and a milestone's points into costs in FTE-days, a load ratio, a status, a
 * cost bar and the texts beside them. capacityFigures returns early when the team has no usable
 * history and again for a completed milestone, so fields past those exits keep their defaults and
 * form has to be read first. Costs and ratios stay doubles, since a zero capacity makes the load
 * infinite, and they pass through roundedWithin on their way to an integer.
 */
#include "features/planning/presentation/widgets/capacity_figures.h"

#include "features/planning/domain/display_numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune {

namespace {

// Full-time engineers are not at their milestone's work all day.
constexpr double kFocusFactor = 0.85;

QString fteDays(double value)
{
    return display_numbers::oneDecimal(value);
}

double fractionOf(double part, double scale)
{
    // Written as a negation so that a NaN scale gives 0 as well, which a plain scale <= 0 would
    // let through.
    if (!(scale > 0))
        return 0;
    const double f = part / scale;
    // Infinity over infinity is NaN and would spoil the bar's arithmetic, so such a share counts
    // as none.
    return std::isfinite(f) ? f : 0;
}

CostBar costBar(double done, double remaining, double capacity)
{
    CostBar bar;
    const double total = done + remaining;
    // The larger of work and capacity spans the whole bar. Done 3, remaining 5 and capacity 10
    // give weights 30, 50 and 20 for the empty part; with capacity 4 the scale is 8, the bar is
    // over and the capacity marker stands at 0.5.
    const double scale = std::fmax(total, capacity);
    bar.over = total > capacity;
    const double fD = fractionOf(done, scale);
    const double fR = fractionOf(remaining, scale);
    const double fC = fractionOf(capacity, scale);
    // A negative capacity would put the marker left of the bar, so it is held at 0.
    bar.capacityFraction = std::clamp(fC, 0.0, 1.0);
    // The lower bound of 1 keeps a sliver visible: a share of 0.2 per cent would otherwise round
    // to 0. Rounding is done per segment, so weights may not add up to 100 (3 and 5 out of 8 give
    // 38 and 63).
    if (fD > 0)
        bar.done = {true, static_cast<int>(roundedWithin(fD * 100, 1, 100))};
    if (fR > 0)
        bar.remaining = {true, static_cast<int>(roundedWithin(fR * 100, 1, 100))};
    const double rest = 1 - fD - fR;
    // A gap of one per cent or less gets no segment, which also hides floating-point residue when
    // work and capacity match.
    if (!bar.over && rest > 0.01)
        bar.empty = {true, static_cast<int>(roundedWithin(rest * 100, 1, 100))};
    return bar;
}

}  // namespace

qint64 roundedWithin(double value, qint64 lo, qint64 hi)
{
    // Both bounds are tested before rounding because llround has no defined result for NaN,
    // infinity or values outside its range. Callers must pass lo <= hi.
    if (std::isnan(value) || value <= static_cast<double>(lo))
        return lo;
    if (value >= static_cast<double>(hi))
        return hi;
    return std::llround(value);
}

CapacityFigures capacityFigures(const CapacitySummary& summary, const CapacityInputs& inputs)
{
    CapacityFigures f;
    // Without members or completed snapshots there is no rate to work from: the full form shows a
    // hint, the compact one nothing.
    if (summary.activeMemberCount() <= 0 || summary.completedSnapshotCount() <= 0) {
        f.form = inputs.compact ? CapacityForm::nothing : CapacityForm::hint;
        return f;
    }
    const double rate = summary.pointsPerFteDay();
    // FTE-days per point: a rate of 2 points a day gives 0.5, so 20 points cost 10.0. A rate of
    // zero or below makes the costs 0 instead of dividing by it.
    const double k = rate > 0 ? 1 / rate : 0;
    f.remainingPoints = inputs.totalPoints - inputs.completedPoints;
    f.totalCost = static_cast<double>(inputs.totalPoints) * k;
    f.completedCost = static_cast<double>(inputs.completedPoints) * k;
    f.remainingCost = static_cast<double>(f.remainingPoints) * k;
    f.costText = fteDays(f.totalCost);

    // Comes before the capacity figures, which mean nothing once the work is finished. The compact
    // flag plays no part here; the texts for both sizes are filled.
    if (inputs.isCompleted) {
        f.form = CapacityForm::completed;
        f.status = CapacityStatus::complete;
        f.compactText = f.costText + QStringLiteral(" FTE-d");
        f.tooltip = QStringLiteral("Milestone cost ") + f.costText + QStringLiteral(" FTE-days");
        f.completedCostText = QStringLiteral("Actual cost: ") + f.costText + QStringLiteral(" FTE-days (")
                              + QString::number(inputs.totalPoints) + QStringLiteral(" points)");
        return f;
    }

    f.form = inputs.compact ? CapacityForm::compact : CapacityForm::full;
    // Two FTE over 10 weekdays give 2 × 10 × 0.85 = 17.0 FTE-days.
    f.availableCapacity = summary.totalFte() * static_cast<double>(inputs.weekdaysRemaining) * kFocusFactor;
    f.loadRatio =
        f.availableCapacity > 0 ? f.remainingCost / f.availableCapacity : std::numeric_limits<double>::infinity();
    // Must precede the ratio tests: with nothing left and no capacity the ratio is infinite and
    // would read as over capacity.
    if (inputs.totalPoints == inputs.completedPoints) {
        f.status = CapacityStatus::complete;
        f.statusText = QStringLiteral("Complete");
    } else if (f.loadRatio <= 0.7) {
        f.status = CapacityStatus::onTrack;
        f.statusText = QStringLiteral("On track");
    } else if (f.loadRatio <= 1.0) {
        f.status = CapacityStatus::tight;
        f.statusText = QStringLiteral("Tight");
    } else {
        f.status = CapacityStatus::overCapacity;
        f.statusText = QStringLiteral("Over capacity");
    }
    // A ratio that is not a number (an infinite cost over some capacity) is shown as no load.
    f.percent = roundedWithin(f.loadRatio * 100, 0, 999);
    f.compactText = QString::number(f.percent) + QStringLiteral("% · ") + f.costText + QStringLiteral(" FTE-d");
    f.tooltip = QStringLiteral("Total cost: ") + f.costText + QStringLiteral(" FTE-days\nRemaining: ")
                + fteDays(f.remainingCost) + QStringLiteral(" FTE-days\nAvailable: ") + fteDays(f.availableCapacity)
                + QStringLiteral(" FTE-days (with 85% focus)");

    // Compares the costs themselves, so nothing remaining against zero capacity is not highlighted
    // although the ratio is infinite.
    f.remainingHighlighted = f.remainingCost > f.availableCapacity;
    f.completedValue = fteDays(f.completedCost);
    f.completedSub = QString::number(inputs.completedPoints) + QStringLiteral(" pts done");
    f.remainingValue = fteDays(f.remainingCost);
    f.remainingSub = QString::number(f.remainingPoints) + QStringLiteral(" pts left");
    f.availableValue = fteDays(f.availableCapacity);
    f.availableSub = display_numbers::oneDecimal(summary.totalFte()) + QStringLiteral(" FTE × ")
                     + QString::number(inputs.weekdaysRemaining) + QStringLiteral(" d");

    f.showShortfall = f.loadRatio > 1.0;
    if (f.showShortfall) {
        f.shortfallText =
            QStringLiteral("Need ") + fteDays(f.remainingCost - f.availableCapacity) + QStringLiteral(" more FTE-days");
        // Without a rate the points the capacity covers have no value; the scope part is left out.
        const double uncovered = static_cast<double>(f.remainingPoints) - f.availableCapacity * rate;
        // With 30 points left, a rate of 2 and 10 available days, capacity covers 20 points: the
        // text asks for 5.0 more FTE-days or a scope cut of 10 pts.
        if (rate > 0 && std::isfinite(uncovered)) {
            const qint64 points = roundedWithin(uncovered, std::numeric_limits<qint64>::min() / 2,
                                                std::numeric_limits<qint64>::max() / 2);
            f.shortfallText +=
                QStringLiteral(", or reduce scope by ") + QString::number(points) + QStringLiteral(" pts");
        }
    }
    f.bar = costBar(f.completedCost, f.remainingCost, f.availableCapacity);
    return f;
}

}  // namespace kestrune
