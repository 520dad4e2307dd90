#pragma once
// The filter of the milestone list, the counts of its chips and the list each filter shows.

#include "features/planning/domain/milestone.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

namespace milestone_filter {
Q_NAMESPACE
// QML's MilestoneFilter.All, MilestoneFilter.AtRisk, ...
QML_NAMED_ELEMENT(MilestoneFilter)

enum class MilestoneFilter { All, Active, AtRisk, Completed };
Q_ENUM_NS(MilestoneFilter)

}  // namespace milestone_filter

using milestone_filter::MilestoneFilter;

// "MilestoneFilter.atRisk" and so on.
QString toString(MilestoneFilter filter);

// The milestones a filter shows: all, active or at risk in priority order; completed in list order.
QList<MilestoneEntity> applyMilestoneFilter(const QList<MilestoneEntity>& milestones, MilestoneFilter filter);

// How many of the milestones the filter keeps (over the whole list).
qsizetype milestoneFilterCount(const QList<MilestoneEntity>& milestones, MilestoneFilter filter);

// The text shown when the filter keeps none.
QString milestoneFilterEmptyText(MilestoneFilter filter);

}  // namespace kestrune
