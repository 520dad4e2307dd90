/*
 * Derives the planning values step by step from the selected workspace. The workspace id picks the
 * planning repository, whose id opens the milestone and velocity streams; the lists, figures and
 * health score are computed from the last values of those streams. The repository's place on
 * GitHub is worked out separately, from its own row or else from the workspace repositories. The
 * functions at the top hold the rules without touching a provider, and the providers below feed
 * them with watched values.
 */
#include "features/planning/presentation/planning_providers.h"

#include <QStringList>

namespace kestrune {

std::optional<PlanningRepositoryEntity>
currentPlanningRepository(const AsyncValue<std::optional<PlanningRepositoryEntity>>& value)
{
    // Two layers of optional: the outer is empty when nothing has been delivered, the inner when
    // the delivered answer was "no repository". Callers get nullopt for both and cannot tell them
    // apart.
    const std::optional<std::optional<PlanningRepositoryEntity>>& current = value.valueOrPrevious();
    return current ? *current : std::nullopt;
}

AsyncValue<std::optional<MilestoneEntity>> milestoneWithId(const AsyncValue<QList<MilestoneEntity>>& milestones,
                                                           const QString& id)
{
    // whenData runs the search on loaded data only and passes loading and failure through, so an
    // empty optional inside data means the id was really not in the list.
    return milestones.whenData([&id](const QList<MilestoneEntity>& list) -> std::optional<MilestoneEntity> {
        for (const MilestoneEntity& milestone : list) {
            if (milestone.id() == id)
                return milestone;
        }
        return std::nullopt;
    });
}

// Both parts are needed: a row with an owner but no name gives nothing, and the caller then turns
// to the workspace repositories.
std::optional<PlanningRepoInfo> ownPlanningRepoInfo(const PlanningRepositoryEntity& repository)
{
    if (!repository.owner() || !repository.name())
        return std::nullopt;
    return PlanningRepoInfo({.owner = *repository.owner(), .repo = *repository.name()});
}

std::optional<PlanningRepoInfo> planningRepoInfoFromRepositories(const PlanningRepositoryEntity& repository,
                                                                 const QList<RepositoryEntity>& repositories)
{
    // planning set-up stores "" when it did not pick a workspace repository
    const std::optional<QString>& repositoryId = repository.repositoryId();
    if (!repositoryId || repositoryId->isEmpty())
        return std::nullopt;
    // The first repository with the id decides, and the search does not go on after it. "acme/app"
    // splits into 2 parts and is used; "app" gives 1 and "a/b/c" gives 3, so both end in nothing.
    for (const RepositoryEntity& candidate : repositories) {
        if (candidate.id() != *repositoryId)
            continue;
        const QStringList parts = candidate.fullName().split(QLatin1Char('/'));
        if (parts.size() != 2)
            return std::nullopt;
        return PlanningRepoInfo({.owner = parts[0], .repo = parts[1]});
    }
    return std::nullopt;
}

}  // namespace kestrune

namespace kestrune {

const StreamProvider<std::optional<PlanningRepositoryEntity>> planningRepositoryEntityProvider{
    "planningRepositoryEntityProvider", [](Ref& ref) {
        const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
        // Watched before the early return, so the provider depends on the same inputs whether or
        // not a workspace is selected.
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        // A stream with one empty value lets dependents settle on "nothing" instead of staying in
        // loading.
        if (!workspaceId)
            return singleValueStream(std::optional<PlanningRepositoryEntity>());
        return planning->watchPlanningRepositoryByWorkspace(*workspaceId);
    }};

// Takes the repository's last known value, so a reload of the root does not empty the milestones
// in between. Only the repository's id goes into the query.
const StreamProvider<QList<MilestoneEntity>> milestonesProvider{
    "milestonesProvider", [](Ref& ref) {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        if (!repository)
            return singleValueStream(QList<MilestoneEntity>());
        return planning->watchMilestonesByPlanningRepo(repository->id());
    }};

// Built like milestonesProvider and independent of it, so one stream can fail or load while the
// other has data.
const StreamProvider<QList<VelocitySnapshotEntity>> velocitySnapshotsProvider{
    "velocitySnapshotsProvider", [](Ref& ref) {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        if (!repository)
            return singleValueStream(QList<VelocitySnapshotEntity>());
        return planning->watchVelocitySnapshots(repository->id());
    }};

// Each id is a view of the one milestones stream, with no query of its own, so it changes together
// with the lists.
const Family<Provider<AsyncValue<std::optional<MilestoneEntity>>>> milestoneByIdProvider{
    "milestoneByIdProvider",
    [](Ref& ref, const QString& id) { return milestoneWithId(ref.watch(milestonesProvider), id); }};

const Provider<QList<MilestoneEntity>> activeMilestonesProvider{
    "activeMilestonesProvider", [](Ref& ref) {
        const AsyncValue<QList<MilestoneEntity>> milestones = ref.watch(milestonesProvider);
        QList<MilestoneEntity> active;
        // During a reload the previous list still counts; before the first value the result is an
        // empty list, not a loading state.
        for (const MilestoneEntity& milestone : milestones.valueOrPrevious().value_or(QList<MilestoneEntity>())) {
            // Everything but completed passes, so at-risk milestones appear here as well as in
            // atRiskMilestonesProvider.
            if (milestone.state() != MilestoneState::completed)
                active.append(milestone);
        }
        return MilestoneListExtension::sortedByPriority(active);
    }};

// Unlike the active list this one is not sorted; it keeps the order of the milestones stream.
const Provider<QList<MilestoneEntity>> atRiskMilestonesProvider{
    "atRiskMilestonesProvider", [](Ref& ref) {
        const AsyncValue<QList<MilestoneEntity>> milestones = ref.watch(milestonesProvider);
        QList<MilestoneEntity> atRisk;
        for (const MilestoneEntity& milestone : milestones.valueOrPrevious().value_or(QList<MilestoneEntity>())) {
            if (milestone.state() == MilestoneState::atRisk)
                atRisk.append(milestone);
        }
        return atRisk;
    }};

// A plain double has no loading state, so before the first snapshots arrive readers see the
// average of an empty list.
const Provider<double> averageVelocityProvider{
    "averageVelocityProvider", [](Ref& ref) {
        const AsyncValue<QList<VelocitySnapshotEntity>> snapshots = ref.watch(velocitySnapshotsProvider);
        return VelocitySnapshotListExtension::averageVelocity(
            snapshots.valueOrPrevious().value_or(QList<VelocitySnapshotEntity>()));
    }};

// Computed anew when either stream changes. While one of them has no value yet, the score rests on
// the other and an empty list, so it can shift once both have loaded.
const Provider<WorkspaceHealthScore> workspaceHealthProvider{
    "workspaceHealthProvider", [](Ref& ref) {
        const AsyncValue<QList<MilestoneEntity>> milestones = ref.watch(milestonesProvider);
        const AsyncValue<QList<VelocitySnapshotEntity>> snapshots = ref.watch(velocitySnapshotsProvider);
        std::shared_ptr<WorkspaceHealthService> service = ref.watch(workspaceHealthServiceProvider);
        return service->calculateHealth(milestones.valueOrPrevious().value_or(QList<MilestoneEntity>()),
                                        snapshots.valueOrPrevious().value_or(QList<VelocitySnapshotEntity>()));
    }};

const Provider<std::optional<PlanningRepoInfo>> planningRepoInfoProvider{
    "planningRepoInfoProvider", [](Ref& ref) -> std::optional<PlanningRepoInfo> {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        if (!repository)
            return std::nullopt;
        // The row's own owner and name win; the return here keeps the repositories below from
        // becoming a dependency.
        if (std::optional<PlanningRepoInfo> own = ownPlanningRepoInfo(*repository))
            return own;
        // Until the repositories have loaded the lookup runs on an empty list and gives nothing;
        // their arrival runs this provider again.
        const AsyncValue<QList<RepositoryEntity>> repositories = ref.watch(workspaceRepositoriesProvider);
        return planningRepoInfoFromRepositories(*repository,
                                                repositories.valueOrPrevious().value_or(QList<RepositoryEntity>()));
    }};

const Provider<std::optional<QString>> planningRepoFullNameProvider{
    "planningRepoFullNameProvider", [](Ref& ref) -> std::optional<QString> {
        const std::optional<PlanningRepositoryEntity> repository =
            currentPlanningRepository(ref.watch(planningRepositoryEntityProvider));
        // Watched even when the row has a full name, so the dependencies stay the same in each
        // case.
        const std::optional<PlanningRepoInfo> info = ref.watch(planningRepoInfoProvider);
        // The stored full name goes first, even where the repo info would spell it differently.
        // Without it, owner "acme" and repo "app" give "acme/app".
        if (repository && repository->fullName())
            return repository->fullName();
        if (info)
            return info->owner() + QLatin1Char('/') + info->repo();
        return std::nullopt;
    }};

}  // namespace kestrune
