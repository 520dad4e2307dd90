#pragma once
// The filter of the milestone list, the counts of its chips and the list each filter shows.

#include "features/planning/domain/milestone.h"

#include <QList>
#include <QString>

namespace kestrune {

enum class MilestoneFilter { all, active, atRisk, completed };

// "MilestoneFilter.atRisk" and so on.
QString toString(MilestoneFilter filter);

// The milestones a filter shows: all, active or at risk in priority order; completed in list order.
QList<MilestoneEntity> applyMilestoneFilter(const QList<MilestoneEntity>& milestones, MilestoneFilter filter);

// How many of the milestones the filter keeps (over the whole list).
qsizetype milestoneFilterCount(const QList<MilestoneEntity>& milestones, MilestoneFilter filter);

// The text shown when the filter keeps none.
QString milestoneFilterEmptyText(MilestoneFilter filter);

}  // namespace kestrune
