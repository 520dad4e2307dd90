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
extern const StreamProvider<std::optional<PlanningRepositoryEntity>> planningRepositoryEntityProvider;

// The planning repository the root provider delivered last (kept while it reloads or after a
// failure that followed it), or nothing.
std::optional<PlanningRepositoryEntity>
currentPlanningRepository(const AsyncValue<std::optional<PlanningRepositoryEntity>>& value);

// One empty list while there is no current planning repository.
extern const StreamProvider<QList<MilestoneEntity>> milestonesProvider;

// Oldest iteration first; one empty list while there is no current planning repository.
extern const StreamProvider<QList<VelocitySnapshotEntity>> velocitySnapshotsProvider;

// The milestone of that id among the milestones: loading or failed while they are, nothing when
// the loaded list does not hold it.
AsyncValue<std::optional<MilestoneEntity>> milestoneWithId(const AsyncValue<QList<MilestoneEntity>>& milestones,
                                                           const QString& id);

extern const Family<Provider<AsyncValue<std::optional<MilestoneEntity>>>> milestoneByIdProvider;

// Derived lists and figures take a missing current value of their input as empty.

// Not completed, by priority (commit date, then target date, then title).
extern const Provider<QList<MilestoneEntity>> activeMilestonesProvider;

// At risk, in list order.
extern const Provider<QList<MilestoneEntity>> atRiskMilestonesProvider;

// Mean velocity of the current snapshots in points per working day; 0 for none.
extern const Provider<double> averageVelocityProvider;

extern const Provider<WorkspaceHealthScore> workspaceHealthProvider;

// The row's own owner and name, when it has both.
std::optional<PlanningRepoInfo> ownPlanningRepoInfo(const PlanningRepositoryEntity& repository);
// For a row without them: the workspace repository whose id is the row's repository id, its full
// name split at "/" into exactly two parts; nothing without a repository id (an empty one counts
// as none), without such a repository or for any other number of parts.
std::optional<PlanningRepoInfo> planningRepoInfoFromRepositories(const PlanningRepositoryEntity& repository,
                                                                 const QList<RepositoryEntity>& repositories);

// The workspace repositories are watched only when the row lacks its owner or name.
extern const Provider<std::optional<PlanningRepoInfo>> planningRepoInfoProvider;

// The row's full name; else owner + "/" + repo of the repo info; else nothing.
extern const Provider<std::optional<QString>> planningRepoFullNameProvider;

}  // namespace kestrune
