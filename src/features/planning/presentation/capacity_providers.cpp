/*
 * Derives the capacity figures from the database and the current selection. One shared service
 * feeds two one-shot reads, which depend on the current planning repository, and a stream, which
 * depends on the selected workspace. With nothing selected these yield zero or an empty list
 * without calling the service. The summary watches all three results and folds them in a plain
 * function that needs no container.
 */
#include "features/planning/presentation/capacity_providers.h"

namespace kestrune {

namespace {

// The value of a settled provider; `empty` while it loads (also when reloading) or after it failed.
template <typename T>
T settledOr(const AsyncValue<T>& value, T empty)
{
    // valueOrPrevious may still carry an older value during a reload, so hasData decides whether
    // it is used.
    return value.hasData() ? *value.valueOrPrevious() : std::move(empty);
}

}  // namespace

CapacitySummary capacitySummaryFrom(const AsyncValue<QList<TeamMemberEntity>>& members,
                                    const AsyncValue<QList<CapacitySnapshotEntity>>& snapshots,
                                    const AsyncValue<double>& pointsPerFteDay)
{
    // Each input is settled on its own: with five active members loaded and the snapshots still
    // pending, the summary has a member count of 5 and a completed count of 0.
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

namespace kestrune {

const Provider<std::shared_ptr<CapacityService>> capacityServiceProvider{
    "capacityServiceProvider", [](Ref& ref) { return std::make_shared<CapacityService>(ref.watch(databaseProvider)); }};

// Ref comes by value because the body is a coroutine; a reference parameter could dangle once it
// suspends.
const FutureProvider<double> pointsPerFteDayProvider{
    "pointsPerFteDayProvider", [](Ref ref) -> QCoro::Task<double> {
        // The local shared_ptr sits in the coroutine frame, so the service stays alive until the
        // awaited call ends, even if its provider is rebuilt meanwhile.
        std::shared_ptr<CapacityService> service = ref.watch(capacityServiceProvider);
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        if (!repository)
            co_return 0.0;
        co_return co_await service->calculatePointsPerFteDay(repository->id());
    }};

const FutureProvider<QList<CapacitySnapshotEntity>> capacitySnapshotsProvider{
    "capacitySnapshotsProvider", [](Ref ref) -> QCoro::Task<QList<CapacitySnapshotEntity>> {
        std::shared_ptr<CapacityService> service = ref.watch(capacityServiceProvider);
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        if (!repository)
            co_return QList<CapacitySnapshotEntity>();
        co_return co_await service->getCapacitySnapshots(repository->id());
    }};

const StreamProvider<QList<TeamMemberEntity>> teamMembersProvider{
    "teamMembersProvider", [](Ref& ref) {
        std::shared_ptr<CapacityService> service = ref.watch(capacityServiceProvider);
        const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
        if (!workspaceId)
            return singleValueStream(QList<TeamMemberEntity>());
        return service->watchTeamMembers(*workspaceId);
    }};

const Provider<CapacitySummary> capacitySummaryProvider{
    "capacitySummaryProvider", [](Ref& ref) {
        // All three inputs are watched on every run, so a change in one of them recomputes the
        // summary.
        const AsyncValue<QList<TeamMemberEntity>> members = ref.watch(teamMembersProvider);
        const AsyncValue<QList<CapacitySnapshotEntity>> snapshots = ref.watch(capacitySnapshotsProvider);
        return capacitySummaryFrom(members, snapshots, ref.watch(pointsPerFteDayProvider));
    }};

}  // namespace kestrune
