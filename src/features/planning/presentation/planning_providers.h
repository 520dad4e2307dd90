#pragma once
// The planning data of the selected workspace as the screens follow it: its planning repository,
// milestones and velocity snapshots as live values, what is derived from them, and where the
// planning repository lives on GitHub. One chain rooted in the selected workspace: a new selection,
// or an invalidation of the root after a planning sync, re-derives everything below it.

#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/domain/milestone.h"
#include "features/planning/domain/planning_repo_info.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "features/planning/domain/velocity.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/data/workspace_health_service.h"
#include "features/workspace/domain/workspace_health.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/providers.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

// One value, nothing, while no workspace is selected.
inline const StreamProvider<std::optional<PlanningRepositoryEntity>> planningRepositoryEntityProvider{
    "planningRepositoryEntityProvider", [](Ref& ref) {
        const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        if (!workspaceId)
            return singleValueStream(std::optional<PlanningRepositoryEntity>());
        return planning->watchPlanningRepositoryByWorkspace(*workspaceId);
    }};

// The planning repository the root provider delivered last (kept while it reloads or after a
// failure that followed it), or nothing.
std::optional<PlanningRepositoryEntity> currentPlanningRepository(
    const AsyncValue<std::optional<PlanningRepositoryEntity>>& value);

// One empty list while there is no current planning repository.
inline const StreamProvider<QList<MilestoneEntity>> milestonesProvider{
    "milestonesProvider", [](Ref& ref) {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        if (!repository)
            return singleValueStream(QList<MilestoneEntity>());
        return planning->watchMilestonesByPlanningRepo(repository->id());
    }};

// Oldest iteration first; one empty list while there is no current planning repository.
inline const StreamProvider<QList<VelocitySnapshotEntity>> velocitySnapshotsProvider{
    "velocitySnapshotsProvider", [](Ref& ref) {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        if (!repository)
            return singleValueStream(QList<VelocitySnapshotEntity>());
        return planning->watchVelocitySnapshots(repository->id());
    }};

// The milestone of that id among the milestones: loading or failed while they are, nothing when
// the loaded list does not hold it.
AsyncValue<std::optional<MilestoneEntity>> milestoneWithId(const AsyncValue<QList<MilestoneEntity>>& milestones,
                                                          const QString& id);

inline const Family<Provider<AsyncValue<std::optional<MilestoneEntity>>>> milestoneByIdProvider{
    "milestoneByIdProvider",
    [](Ref& ref, const QString& id) { return milestoneWithId(ref.watch(milestonesProvider), id); }};

// Derived lists and figures take a missing current value of their input as empty.

// Not completed, by priority (commit date, then target date, then title).
inline const Provider<QList<MilestoneEntity>> activeMilestonesProvider{
    "activeMilestonesProvider", [](Ref& ref) {
        const AsyncValue<QList<MilestoneEntity>> milestones = ref.watch(milestonesProvider);
        QList<MilestoneEntity> active;
        for (const MilestoneEntity& milestone : milestones.valueOrPrevious().value_or(QList<MilestoneEntity>())) {
            if (milestone.state() != MilestoneState::completed)
                active.append(milestone);
        }
        return MilestoneListExtension::sortedByPriority(active);
    }};

// At risk, in list order.
inline const Provider<QList<MilestoneEntity>> atRiskMilestonesProvider{
    "atRiskMilestonesProvider", [](Ref& ref) {
        const AsyncValue<QList<MilestoneEntity>> milestones = ref.watch(milestonesProvider);
        QList<MilestoneEntity> atRisk;
        for (const MilestoneEntity& milestone : milestones.valueOrPrevious().value_or(QList<MilestoneEntity>())) {
            if (milestone.state() == MilestoneState::atRisk)
                atRisk.append(milestone);
        }
        return atRisk;
    }};

// Mean velocity of the current snapshots in points per working day; 0 for none.
inline const Provider<double> averageVelocityProvider{
    "averageVelocityProvider", [](Ref& ref) {
        const AsyncValue<QList<VelocitySnapshotEntity>> snapshots = ref.watch(velocitySnapshotsProvider);
        return VelocitySnapshotListExtension::averageVelocity(
            snapshots.valueOrPrevious().value_or(QList<VelocitySnapshotEntity>()));
    }};

inline const Provider<WorkspaceHealthScore> workspaceHealthProvider{
    "workspaceHealthProvider", [](Ref& ref) {
        const AsyncValue<QList<MilestoneEntity>> milestones = ref.watch(milestonesProvider);
        const AsyncValue<QList<VelocitySnapshotEntity>> snapshots = ref.watch(velocitySnapshotsProvider);
        std::shared_ptr<WorkspaceHealthService> service = ref.watch(workspaceHealthServiceProvider);
        return service->calculateHealth(milestones.valueOrPrevious().value_or(QList<MilestoneEntity>()),
                                        snapshots.valueOrPrevious().value_or(QList<VelocitySnapshotEntity>()));
    }};

// The row's own owner and name, when it has both.
std::optional<PlanningRepoInfo> ownPlanningRepoInfo(const PlanningRepositoryEntity& repository);
// For a row without them: the workspace repository whose id is the row's repository id, its full
// name split at "/" into exactly two parts; nothing without a repository id (an empty one counts
// as none), without such a repository or for any other number of parts.
std::optional<PlanningRepoInfo> planningRepoInfoFromRepositories(const PlanningRepositoryEntity& repository,
                                                                 const QList<RepositoryEntity>& repositories);

// The workspace repositories are watched only when the row lacks its owner or name.
inline const Provider<std::optional<PlanningRepoInfo>> planningRepoInfoProvider{
    "planningRepoInfoProvider", [](Ref& ref) -> std::optional<PlanningRepoInfo> {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        if (!repository)
            return std::nullopt;
        if (std::optional<PlanningRepoInfo> own = ownPlanningRepoInfo(*repository))
            return own;
        const AsyncValue<QList<RepositoryEntity>> repositories = ref.watch(workspaceRepositoriesProvider);
        return planningRepoInfoFromRepositories(*repository,
                                                repositories.valueOrPrevious().value_or(QList<RepositoryEntity>()));
    }};

// The row's full name; else owner + "/" + repo of the repo info; else nothing.
inline const Provider<std::optional<QString>> planningRepoFullNameProvider{
    "planningRepoFullNameProvider", [](Ref& ref) -> std::optional<QString> {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        const std::optional<PlanningRepoInfo> info = ref.watch(planningRepoInfoProvider);
        if (repository && repository->fullName())
            return repository->fullName();
        if (info)
            return info->owner() + QLatin1Char('/') + info->repo();
        return std::nullopt;
    }};

}  // namespace kestrune
