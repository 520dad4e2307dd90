/*
 * Condenses three separately loading values, the team, its snapshots and its delivery rate, into
 * one summary that can be shown at any time.
 */
#include "features/planning/data/capacity_service_provider.h"

namespace kestrune {

namespace {

// The value of a settled provider; `empty` while it loads (also when reloading) or after it failed.
template <typename T>
T settledOr(const AsyncValue<T>& value, T empty)
{
    // The value is dereferenced only after hasData() has confirmed it.
    return value.hasData() ? *value.valueOrPrevious() : std::move(empty);
}

}  // namespace

// Each input falls back on its own: if the snapshots failed, their count is 0 while the member
// count and total FTE still come from the loaded team.
CapacitySummary capacitySummaryFrom(const AsyncValue<QList<TeamMemberEntity>>& members,
                                    const AsyncValue<QList<CapacitySnapshotEntity>>& snapshots,
                                    const AsyncValue<double>& pointsPerFteDay)
{
    const QList<TeamMemberEntity> team = settledOr(members, QList<TeamMemberEntity>());
    const QList<CapacitySnapshotEntity> iterations = settledOr(snapshots, QList<CapacitySnapshotEntity>());
    return CapacitySummary({
        .activeMemberCount = TeamMemberListExtension::active(team).size(),
        .totalFte = TeamMemberListExtension::totalFte(team),
        .pointsPerFteDay = settledOr(pointsPerFteDay, 0.0),
        .completedSnapshotCount = CapacitySnapshotListExtension::completed(iterations).size(),
    });
}

}  // namespace kestrune
