#pragma once
// Runs the sync of a whole workspace, one repository after another, each followed by its health
// scoring, then regenerates the workspace's insights and stamps its last-synced time; publishes
// the progress of every repository as a WorkspaceSyncState (syncProvider) for the cockpit.

#include "core/network/failure_text.h"
#include "features/sync/domain/sync_status.h"
#include "features/workspace/domain/workspace.h"
#include "platform/async/activity.h"
#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

class AppDatabase;
class SyncService;

class SyncNotifier : public Notifier<WorkspaceSyncState> {
public:
    // Not syncing, no entries, no times. The first build also looks for repositories whose stored
    // status is still "syncing": a sync of an earlier run was cut off there, and each is shown as
    // failed with the reason "Sync interrupted" (repositorySyncFailuresProvider) until it is synced
    // again. Disposing the container interrupts a sync that runs.
    WorkspaceSyncState build(Ref& ref) override;

    // Completes when the whole sync is over and never fails: every failure is logged, and the
    // state always ends with isSyncing false. A call made while a sync runs (for any workspace)
    // returns at once; a workspace without repositories is left untouched. The demo workspace's
    // repositories are not on GitHub, so for it only the scoring, the insights and the stamp run
    // over the stored rows.
    QCoro::Task<> syncWorkspace(QString workspaceId);

    // Completes once no sync runs: at once when none does, else when the running one has ended
    // (and any started before this call resumes). Never fails.
    QCoro::Task<> idle();
    bool isIdle() const { return runs_.isIdle(); }

    // The application is closing: the running sync stops at its next step (the step under way
    // lands whole, SyncService::interrupt), no later repository starts, and neither insights nor
    // the last-synced stamp are written. Nothing when no sync runs.
    void interrupt();

private:
    // The whole call inside the guard: the run, the list refresh and the last published state.
    QCoro::Task<> _runGuarded(QString workspaceId);
    // The steps after the guard; failures of reading the repositories or stamping the workspace
    // reach the caller, which logs them.
    QCoro::Task<> _run(QString workspaceId);
    // Replaces one repository's entry in a copy of the map; every other field stays.
    // `failure`: why a failed entry failed, for the screens.
    void _publishEntry(const SyncProgress& progress, std::optional<FailureText> failure = std::nullopt);
    static SyncProgress _entry(const RepositoryEntity& repository, SyncStage stage,
                               std::optional<QString> error = std::nullopt);
    // The repository's values that follow its sync (followsRepositorySync) load once; after its
    // sync they must load again.
    void _invalidateRepository(const QString& repositoryId);
    // Shows the repositories left "syncing" by an earlier run as interrupted.
    QCoro::Task<> _showInterruptedSyncs(std::shared_ptr<AppDatabase> database);
    // After a failed look: looks again once the database's trouble has cleared.
    void _lookAgainOnceOpen(const std::shared_ptr<AppDatabase>& database);

    // Begun at the guard check, before anything is published, and ended with the call.
    async::Activity runs_;
    // Whether the current call published isSyncing true, so its end must publish false.
    bool published_ = false;
    // The service of the running sync, and whether it was interrupted.
    std::shared_ptr<SyncService> running_;
    bool interrupted_ = false;
    bool lookedForInterrupted_ = false;
    Subscription problemWatch_;
};

extern const NotifierProvider<SyncNotifier> syncProvider;

}  // namespace kestrune
