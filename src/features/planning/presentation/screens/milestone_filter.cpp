/*
 * Decides which milestones belong to a filter and gives each filter its name and its text for an
 * empty list. The predicate keeps serves both applyMilestoneFilter and milestoneFilterCount, so
 * for the same list a filter's count equals the number of milestones it shows.
 */
#include "features/planning/presentation/screens/milestone_filter.h"

namespace kestrune {

namespace {

bool keeps(MilestoneFilter filter, const MilestoneEntity& milestone)
{
    // States are matched exactly: one active, two atRisk and one completed milestone give All 4,
    // Active 1, AtRisk 2 and Completed 1, so an at-risk milestone is not counted as active.
    switch (filter) {
    case MilestoneFilter::All: return true;
    case MilestoneFilter::Active: return milestone.state() == MilestoneState::active;
    case MilestoneFilter::AtRisk: return milestone.state() == MilestoneState::atRisk;
    case MilestoneFilter::Completed: return milestone.state() == MilestoneState::completed;
    }
    // Reached only by a number cast to the enumeration that matches no case; such a filter keeps
    // nothing.
    return false;
}

}  // namespace

QString toString(MilestoneFilter filter)
{
    switch (filter) {
    case MilestoneFilter::All: return QStringLiteral("MilestoneFilter.all");
    case MilestoneFilter::Active: return QStringLiteral("MilestoneFilter.active");
    case MilestoneFilter::AtRisk: return QStringLiteral("MilestoneFilter.atRisk");
    case MilestoneFilter::Completed: return QStringLiteral("MilestoneFilter.completed");
    }
    return {};
}

QList<MilestoneEntity> applyMilestoneFilter(const QList<MilestoneEntity>& milestones, MilestoneFilter filter)
{
    QList<MilestoneEntity> kept;
    for (const MilestoneEntity& milestone : milestones) {
        if (keeps(filter, milestone))
            kept.append(milestone);
    }
    if (filter == MilestoneFilter::Completed)
        return kept;
    // Sorting comes after filtering, so only the kept milestones are ordered.
    return MilestoneListExtension::sortedByPriority(kept);
}

qsizetype milestoneFilterCount(const QList<MilestoneEntity>& milestones, MilestoneFilter filter)
{
    qsizetype count = 0;
    for (const MilestoneEntity& milestone : milestones)
        count += keeps(filter, milestone) ? 1 : 0;
    return count;
}

QString milestoneFilterEmptyText(MilestoneFilter filter)
{
    switch (filter) {
    case MilestoneFilter::All:
        return QStringLiteral("No milestones found. Create milestones in your planning repository.");
    case MilestoneFilter::Active: return QStringLiteral("No active milestones");
    case MilestoneFilter::AtRisk: return QStringLiteral("No at-risk milestones");
    case MilestoneFilter::Completed: return QStringLiteral("No completed milestones");
    }
    return {};
}

}  // namespace kestrune
