#pragma once
// The one CapacityService of the container, and the capacity figures of the selected workspace:
// the points its team delivers per FTE-day, the capacity snapshots of its planning repository, its
// team members and the summary of the three. They rest on the planning providers, so a new
// selection or a planning sync's refresh of the planning repository re-reads them; the team
// members follow the team table as well.

#include "core/database/database_provider.h"
#include "features/planning/data/capacity_service.h"
#include "features/planning/domain/capacity_summary.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

extern const Provider<std::shared_ptr<CapacityService>> capacityServiceProvider;

// 0.0 while no planning repository is known.
extern const FutureProvider<double> pointsPerFteDayProvider;

// Oldest first; an empty list while no planning repository is known.
extern const FutureProvider<QList<CapacitySnapshotEntity>> capacitySnapshotsProvider;

// One empty list while no workspace is selected. A live read: members added, edited, removed or
// discovered, and those the demo data writes, show at once.
extern const StreamProvider<QList<TeamMemberEntity>> teamMembersProvider;

// From the current values of the three above; an input that is loading or failed counts as empty
// (no members, no snapshots, 0.0 points per FTE-day).
CapacitySummary capacitySummaryFrom(const AsyncValue<QList<TeamMemberEntity>>& members,
                                    const AsyncValue<QList<CapacitySnapshotEntity>>& snapshots,
                                    const AsyncValue<double>& pointsPerFteDay);

extern const Provider<CapacitySummary> capacitySummaryProvider;

}  // namespace kestrune
