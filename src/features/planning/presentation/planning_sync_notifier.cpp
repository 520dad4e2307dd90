#include "features/planning/presentation/planning_sync_notifier.h"

#include "features/demo/presentation/demo_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/data/planning_sync_service_provider.h"
#include "features/planning/data/slippage_engine_provider.h"
#include "features/planning/data/velocity_service_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <exception>
#include <memory>
#include <utility>

namespace kestrune {

namespace {

const QString kPlanningSyncLogPrefix = QStringLiteral("[Planning Sync] ");

}  // namespace

QCoro::Task<> PlanningSyncNotifier::sync()
{
    auto keep = keepAlive();
    if (!runs_.isIdle()) {
        // Two runs side by side would each delete and insert the same references and risks.
        rerunWanted_ = true;
        co_await runs_.idle();
        co_return;
    }
    // Those waiting resume as it ends; each holds the notifier alive itself, and may start a
    // sync of its own.
    const async::Activity::Run run = runs_.begin();
    try {
        do {
            rerunWanted_ = false;
            co_await _syncStoredRepository();
        } while (rerunWanted_);
    } catch (...) {
        // Nothing in a run is meant to escape; should something, later syncs must still start.
        log::console(kPlanningSyncLogPrefix + QStringLiteral("Planning sync failed: ")
                     + async::describe(std::current_exception()));
    }
}

QCoro::Task<> PlanningSyncNotifier::idle()
{
    auto keep = keepAlive();
    co_await runs_.idle();
}

QCoro::Task<> PlanningSyncNotifier::_syncStoredRepository()
{
    std::optional<PlanningRepositoryEntity> repository;
    std::optional<PlanningRepoInfo> info;
    try {
        // From the database rather than the providers' current values, which follow a write only
        // once their live read has run again: planning set-up starts a sync right after its write.
        const std::optional<QString> workspaceId = ref().read(selectedWorkspaceIdProvider);
        if (workspaceId) {
            std::shared_ptr<PlanningDataRepository> planning = ref().read(planningDataRepositoryProvider);
            repository = co_await planning->getPlanningRepositoryByWorkspace(*workspaceId);
        }
        if (repository) {
            info = ownPlanningRepoInfo(*repository);
            if (!info) {
                std::shared_ptr<WorkspaceRepository> workspaces = ref().read(workspaceRepositoryProvider);
                const QList<RepositoryEntity> repositories =
                    co_await workspaces->getRepositoriesByWorkspace(repository->workspaceId());
                info = planningRepoInfoFromRepositories(*repository, repositories);
            }
        }
    } catch (...) {
        // Reported like a failed run, but without touching the phase or the progress.
        const QString text = async::describe(std::current_exception());
        auto changes = PlanningSyncState::Changes{.error = text};
        setState(state().copyWith(std::move(changes)));
        co_return;
    }
    if (!repository || !info) {
        auto changes = PlanningSyncState::Changes{.error = kNotConfigured};
        setState(state().copyWith(std::move(changes)));
        co_return;
    }
    const QString owner = info->owner();
    const QString repo = info->repo();
    co_await syncPlanning(owner, repo, repository->id(), repository->projectId());
}

QCoro::Task<> PlanningSyncNotifier::syncPlanning(QString owner, QString repo, QString planningRepoId,
                                                 std::optional<QString> projectId)
{
    setState(state().copyWith({.isSyncing = true, .unrefreshedReferences = 0}));
    try {
        const std::optional<QString> workspaceId = ref().read(selectedWorkspaceIdProvider);
        // The demo workspace's rows are generated: there is nothing of it on GitHub.
        if (!isDemoWorkspace(workspaceId)) {
            PlanningSyncService::ProgressCallback onProgress = [this](const PlanningSyncProgress& progress) {
                auto changes = PlanningSyncState::Changes{.progress = progress};
                setState(state().copyWith(std::move(changes)));
            };
            const qint64 unrefreshed =
                co_await runMilestoneSync(std::move(onProgress), owner, repo, planningRepoId, projectId);
            auto counted = PlanningSyncState::Changes{.unrefreshedReferences = unrefreshed};
            setState(state().copyWith(std::move(counted)));
            if (projectId) {
                try {
                    co_await runVelocitySync(planningRepoId, *projectId);
                } catch (...) {
                    // Velocity is an extra: the milestones and their risks do not depend on it.
                    log::console(kPlanningSyncLogPrefix + QStringLiteral("Velocity sync failed: ")
                                 + async::describe(std::current_exception()));
                }
            }
            co_await runBaselineCapture(planningRepoId);
        }
        co_await runSlippageAnalysis(planningRepoId);
        setState(state().copyWith({.isSyncing = false}));
        // The milestone stream does not see reference and risk writes by itself.
        ref().invalidate(planningRepositoryEntityProvider);
        ref().invalidate(milestonesProvider);
        ref().invalidate(velocitySnapshotsProvider);
    } catch (...) {
        const QString text = async::describe(std::current_exception());
        auto changes = PlanningSyncState::Changes{.isSyncing = false, .error = text};
        setState(state().copyWith(std::move(changes)));
    }
}

QCoro::Task<qint64> PlanningSyncNotifier::runMilestoneSync(PlanningSyncService::ProgressCallback onProgress,
                                                           QString owner, QString repo, QString planningRepoId,
                                                           std::optional<QString> projectId)
{
    std::shared_ptr<PlanningSyncService> service = ref().read(planningSyncServiceProvider);
    co_return co_await service->syncPlanningData(std::move(onProgress), std::move(owner), std::move(repo),
                                                 std::move(planningRepoId), std::move(projectId));
}

QCoro::Task<> PlanningSyncNotifier::runVelocitySync(QString planningRepoId, QString projectId)
{
    std::shared_ptr<VelocityService> service = ref().read(velocityServiceProvider);
    co_await service->syncVelocityFromProject(std::move(planningRepoId), std::move(projectId));
}

QCoro::Task<> PlanningSyncNotifier::runBaselineCapture(QString planningRepoId)
{
    std::shared_ptr<PlanningDataRepository> planning = ref().read(planningDataRepositoryProvider);
    co_await planning->captureBaselinesIfNeeded(std::move(planningRepoId));
}

QCoro::Task<> PlanningSyncNotifier::runSlippageAnalysis(QString planningRepoId)
{
    std::shared_ptr<SlippageEngine> engine = ref().read(slippageEngineProvider);
    co_await engine->analyzeAllMilestones(std::move(planningRepoId));
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<PlanningSyncNotifier> planningSyncProvider{"planningSyncProvider"};

}  // namespace kestrune
