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

inline const Provider<std::shared_ptr<CapacityService>> capacityServiceProvider{
    "capacityServiceProvider", [](Ref& ref) { return std::make_shared<CapacityService>(ref.watch(databaseProvider)); }};

// 0.0 while no planning repository is known.
inline const FutureProvider<double> pointsPerFteDayProvider{
    "pointsPerFteDayProvider", [](Ref ref) -> QCoro::Task<double> {
        std::shared_ptr<CapacityService> service = ref.watch(capacityServiceProvider);
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        if (!repository)
            co_return 0.0;
        co_return co_await service->calculatePointsPerFteDay(repository->id());
    }};

// Oldest first; an empty list while no planning repository is known.
inline const FutureProvider<QList<CapacitySnapshotEntity>> capacitySnapshotsProvider{
    "capacitySnapshotsProvider", [](Ref ref) -> QCoro::Task<QList<CapacitySnapshotEntity>> {
        std::shared_ptr<CapacityService> service = ref.watch(capacityServiceProvider);
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        if (!repository)
            co_return QList<CapacitySnapshotEntity>();
        co_return co_await service->getCapacitySnapshots(repository->id());
    }};

// One empty list while no workspace is selected. A live read: members added, edited, removed or
// discovered, and those the demo data writes, show at once.
inline const StreamProvider<QList<TeamMemberEntity>> teamMembersProvider{
    "teamMembersProvider", [](Ref& ref) {
        std::shared_ptr<CapacityService> service = ref.watch(capacityServiceProvider);
        const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
        if (!workspaceId)
            return singleValueStream(QList<TeamMemberEntity>());
        return service->watchTeamMembers(*workspaceId);
    }};

// From the current values of the three above; an input that is loading or failed counts as empty
// (no members, no snapshots, 0.0 points per FTE-day).
CapacitySummary capacitySummaryFrom(const AsyncValue<QList<TeamMemberEntity>>& members,
                                    const AsyncValue<QList<CapacitySnapshotEntity>>& snapshots,
                                    const AsyncValue<double>& pointsPerFteDay);

inline const Provider<CapacitySummary> capacitySummaryProvider{
    "capacitySummaryProvider", [](Ref& ref) {
        const AsyncValue<QList<TeamMemberEntity>> members = ref.watch(teamMembersProvider);
        const AsyncValue<QList<CapacitySnapshotEntity>> snapshots = ref.watch(capacitySnapshotsProvider);
        return capacitySummaryFrom(members, snapshots, ref.watch(pointsPerFteDayProvider));
    }};

}  // namespace kestrune
