#include "features/sync/presentation/sync_notifier.h"

#include "core/database/database_provider.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/insights/data/insight_engine_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/scoring/data/scoring_service.h"
#include "features/sync/data/sync_service.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/workspace/presentation/follows_repository_sync.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace kestrune {

WorkspaceSyncState SyncNotifier::build(Ref& ref)
{
    ref.onDispose([this] { interrupt(); });
    if (!lookedForInterrupted_) {
        lookedForInterrupted_ = true;
        std::shared_ptr<AppDatabase> database;
        try {
            database = ref.read(databaseProvider);
        } catch (...) {
            log::console(QStringLiteral("[Sync] No database to look for interrupted syncs in: ")
                         + async::describe(std::current_exception()));
        }
        if (database)
            async::startDetached(_showInterruptedSyncs(std::move(database)),
                                 QStringLiteral("[Sync] Looking for interrupted syncs failed"));
    }
    return WorkspaceSyncState();
}

QCoro::Task<> SyncNotifier::_showInterruptedSyncs(std::shared_ptr<AppDatabase> database)
{
    const std::shared_ptr<NotifierBase> keep = keepAlive();
    const QString syncing = SyncStatus(SyncStatus::syncing).name();
    std::vector<Repository> stale;
    try {
        stale = co_await database->getRepositoriesBySyncStatus(syncing);
    } catch (...) {
        _lookAgainOnceOpen(database);
        throw;
    }
    if (stale.empty())
        co_return;
    // A sync of this run that has already begun on one of them tells its own story.
    const WorkspaceSyncState current = state();
    ref().notifier(repositorySyncFailuresProvider)->update([&](RepositorySyncFailures failures) {
        for (const Repository& row : stale) {
            const SyncProgress* progress = current.repositoryProgress().find(row.id);
            if (!failures.contains(row.id) && (!progress || progress->stage() == SyncStage::queued))
                failures.insert(row.id, FailureText{QString::fromLatin1(SyncService::interruptedReason), QString()});
        }
        return failures;
    });
}

void SyncNotifier::_lookAgainOnceOpen(const std::shared_ptr<AppDatabase>& database)
{
    // The file that could not be read may open on the user's Retry: once its trouble is gone, the
    // earlier run's repositories are looked for again, once.
    std::weak_ptr<AppDatabase> weak = database;
    auto troubled = std::make_shared<bool>(false);
    problemWatch_ =
        database->watchProblem().listen([this, weak, troubled](const std::optional<DatabaseProblem>& problem) {
            if (problem) {
                *troubled = true;
                return;
            }
            std::shared_ptr<AppDatabase> reopened = weak.lock();
            if (!*troubled || !reopened)
                return;
            *troubled = false;
            async::startDetached(_showInterruptedSyncs(std::move(reopened)),
                                 QStringLiteral("[Sync] Looking for interrupted syncs failed"));
        });
}

void SyncNotifier::interrupt()
{
    if (runs_.isIdle() || interrupted_)
        return;
    interrupted_ = true;
    if (running_)
        running_->interrupt();
}

QCoro::Task<> SyncNotifier::syncWorkspace(QString workspaceId)
{
    if (!runs_.isIdle())
        co_return;
    // The container may be disposed while this runs; the object must outlast the run below.
    const std::shared_ptr<NotifierBase> keep = keepAlive();
    // Those waiting for the end resume as it ends, so that they see it idle.
    const async::Activity::Run run = runs_.begin();
    co_await _runGuarded(workspaceId);
}

QCoro::Task<> SyncNotifier::idle()
{
    const std::shared_ptr<NotifierBase> keep = keepAlive();
    co_await runs_.idle();
}

QCoro::Task<> SyncNotifier::_runGuarded(QString workspaceId)
{
    published_ = false;
    interrupted_ = false;

    try {
        co_await _run(workspaceId);
    } catch (...) {
        log::console(QStringLiteral("Workspace sync failed: ") + async::describe(std::current_exception()));
    }

    try {
        // The list already follows its rows live (each status as the sync writes it); it is read
        // once more as the sync ends, so that the screens start again from what the sync left.
        if (published_)
            ref().invalidate(workspaceRepositoriesProvider);
    } catch (...) {
        log::console(QStringLiteral("Workspace sync failed: ") + async::describe(std::current_exception()));
    }
    running_.reset();
    if (published_)
        setState(state().copyWith({.isSyncing = false, .lastSyncCompleted = clock::now()}));
}

QCoro::Task<> SyncNotifier::_run(QString workspaceId)
{
    std::shared_ptr<WorkspaceRepository> workspaces = ref().read(workspaceRepositoryProvider);
    std::shared_ptr<SyncService> syncService = ref().read(syncServiceProvider);
    running_ = syncService;
    std::shared_ptr<ScoringService> scoring = ref().read(scoringServiceProvider);
    std::shared_ptr<InsightEngine> insights = ref().read(insightEngineProvider);

    const QList<RepositoryEntity> repositories = co_await workspaces->getRepositoriesByWorkspace(workspaceId);
    if (repositories.isEmpty())
        co_return;

    OrderedMap<QString, SyncProgress> queued;
    for (const RepositoryEntity& repository : repositories)
        queued.insert(repository.id(), _entry(repository, SyncStage::queued));
    setState(state().copyWith(
        {.isSyncing = true, .repositoryProgress = std::move(queued), .lastSyncStarted = clock::now()}));
    published_ = true;

    // The demo marker is no GitHub token, and the demo repositories do not exist there.
    const bool fromStoredRows = isDemoWorkspace(workspaceId);
    for (const RepositoryEntity& repository : repositories) {
        std::exception_ptr failure;
        try {
            if (!fromStoredRows)
                co_await syncService->syncRepository(repository,
                                                     [this](const SyncProgress& progress) { _publishEntry(progress); });
            _publishEntry(_entry(repository, SyncStage::calculatingScores));
            co_await scoring->calculateHealthScores(repository.id());
            _publishEntry(_entry(repository, SyncStage::completed));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const FailureText described =
                interrupted_ ? FailureText{QString::fromLatin1(SyncService::interruptedReason), QString()}
                             : describeFailure(failure);
            // The entry and the log keep the error's own text; the screens show the plain words.
            const QString text = interrupted_ ? described.summary : async::describe(failure);
            log::console(QStringLiteral("Sync failed for ") + repository.name() + QStringLiteral(": ") + text);
            _publishEntry(_entry(repository, SyncStage::failed, text), described);
        }
        // Also after a failure: what was written before it stays written.
        _invalidateRepository(repository.id());
        if (interrupted_)
            co_return;
    }

    std::exception_ptr insightFailure;
    try {
        QList<RepositoryEntity> synced = co_await workspaces->getRepositoriesByWorkspace(workspaceId);
        std::shared_ptr<PlanningDataRepository> planning = ref().read(planningDataRepositoryProvider);
        const std::optional<PlanningRepositoryEntity> planningRepository =
            co_await planning->getPlanningRepositoryByWorkspace(workspaceId);
        std::optional<QList<MilestoneEntity>> milestones;
        if (planningRepository)
            milestones = co_await planning->getMilestonesByPlanningRepo(planningRepository->id());
        co_await insights->generateInsights(std::move(milestones), std::move(synced), workspaceId);
    } catch (...) {
        insightFailure = std::current_exception();
    }
    if (insightFailure)
        log::console(QStringLiteral("Insight generation failed: ") + async::describe(insightFailure));

    co_await workspaces->updateWorkspaceLastSynced(workspaceId);
}

void SyncNotifier::_publishEntry(const SyncProgress& progress, std::optional<FailureText> failure)
{
    // Every stage of every repository passes here: the map of thousands of entries is changed in
    // place, as the state holds it alone, rather than copied whole for one entry each time.
    changeState([&progress](WorkspaceSyncState& state) {
        OrderedMap<QString, SyncProgress> entries = state.repositoryProgress();
        state = state.copyWith({.repositoryProgress = OrderedMap<QString, SyncProgress>()});
        entries.insert(progress.repositoryId(), progress);
        state = state.copyWith({.repositoryProgress = std::move(entries)});
    });
    // The screens show the reason beside "Sync error" until the repository's next sync moves on.
    // The service's own failed report carries text only: the failure it raises next, caught in
    // _run, brings the reason.
    if (progress.stage() == SyncStage::failed && !failure)
        return;
    ref().notifier(repositorySyncFailuresProvider)->update([&](RepositorySyncFailures failures) {
        if (failure)
            failures.insert(progress.repositoryId(), *failure);
        else
            failures.remove(progress.repositoryId());
        return failures;
    });
}

SyncProgress SyncNotifier::_entry(const RepositoryEntity& repository, SyncStage stage, std::optional<QString> error)
{
    return SyncProgress({.repositoryId = repository.id(),
                         .repositoryName = repository.name(),
                         .stage = stage,
                         .current = 0,
                         .total = 0,
                         .error = std::move(error)});
}

void SyncNotifier::_invalidateRepository(const QString& repositoryId)
{
    ref().invalidate(followsRepositorySync, repositoryId);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<SyncNotifier> syncProvider{"syncProvider"};

}  // namespace kestrune
