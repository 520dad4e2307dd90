#pragma once
// What the milestone capacity indicator shows, worked out from the team's capacity summary and a
// milestone's Must points and weekdays left: costs in FTE-days, the load, the status, the cost bar
// and every text. No value that is not finite ever reaches an integer.

#include "features/planning/domain/capacity_summary.h"

#include <QString>
#include <QtGlobal>

namespace kestrune {

enum class CapacityForm { nothing, hint, completed, compact, full };
enum class CapacityStatus { complete, onTrack, tight, overCapacity };

struct CapacityInputs {
    qint64 totalPoints = 0;
    qint64 completedPoints = 0;
    qint64 weekdaysRemaining = 0;
    bool isCompleted = false;
    bool compact = false;
};

// One segment of the cost bar: present or not, and its share of the width (1 to 100).
struct CostBarSegment {
    bool shown = false;
    int weight = 0;
};

struct CostBar {
    bool over = false;
    // Share of the width (0 to 1) where the capacity band ends and the marker stands.
    double capacityFraction = 0;
    CostBarSegment done;
    CostBarSegment remaining;
    CostBarSegment empty;
};

struct CapacityFigures {
    CapacityForm form = CapacityForm::nothing;
    double totalCost = 0;
    double completedCost = 0;
    double remainingCost = 0;
    double availableCapacity = 0;
    // Remaining cost over available capacity; +infinity without capacity.
    double loadRatio = 0;
    CapacityStatus status = CapacityStatus::onTrack;
    qint64 remainingPoints = 0;
    // Load in per cent, held within 0 to 999.
    qint64 percent = 0;
    bool remainingHighlighted = false;
    bool showShortfall = false;
    CostBar bar;

    // Texts as shown.
    QString statusText;
    QString costText;           // "10.0"
    QString compactText;        // "71% · 10.0 FTE-d" or, completed, "10.0 FTE-d"
    QString tooltip;            // compact form
    QString completedCostText;  // full completed view: "Actual cost: ..."
    QString completedValue, completedSub, remainingValue, remainingSub, availableValue, availableSub;
    QString shortfallText;
};

// `summary` as capacitySummaryProvider gives it.
CapacityFigures capacityFigures(const CapacitySummary& summary, const CapacityInputs& inputs);

// `value` rounded half away from zero and held within [lo, hi]; NaN gives lo.
qint64 roundedWithin(double value, qint64 lo, qint64 hi);

}  // namespace kestrune
