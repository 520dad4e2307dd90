#pragma once
// The one way to start a planning sync: fixes the order of the planning pipeline (milestones from
// GitHub, velocity from the Project, baselines, slippage analysis), holds the screen-facing
// PlanningSyncState and refreshes the planning providers after a run.

#include "features/planning/data/planning_sync_service.h"
#include "features/planning/presentation/planning_sync_state.h"
#include "platform/async/wait_list.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <optional>
#include <vector>

namespace kestrune {

class PlanningSyncNotifier : public Notifier<PlanningSyncState> {
public:
    // The text shown when the selected workspace has no planning repository on GitHub to sync.
    static inline const QString kNotConfigured = QStringLiteral("Planning repository not configured");

    PlanningSyncState build(Ref&) override { return PlanningSyncState(); }

    // Runs a planning sync of the selected workspace's planning repository, read from the database
    // as the run starts (so a row or project written just before is used; the owner and name rules
    // are planningRepoInfoProvider's). Without one only the error becomes kNotConfigured. Runs
    // never overlap: a call made during a run only asks for one more run, which starts when the
    // current one ends (one however many calls asked); such a call completes when that run has
    // ended. Never fails.
    QCoro::Task<> sync();

    // The run itself: milestone sync (the state then carries how many references it could not
    // refresh), velocity when there is a project (its failure is logged and passed over), baseline
    // capture, then in every workspace the slippage analysis; the demo workspace runs only the
    // analysis. Then the root planning providers are invalidated. A failure ends the run with its
    // text as the error, keeps the progress and invalidates nothing. Never fails. Does not look at
    // other runs: the screens start runs through sync().
    QCoro::Task<> syncPlanning(QString owner, QString repo, QString planningRepoId, std::optional<QString> projectId);

    // Completes once no run is active or asked for: at once when idle, else when the last run has
    // ended (a run started from a waiter's resumption is waited for too). Never fails.
    QCoro::Task<> idle();
    bool isIdle() const { return !running_ && activeRuns_ == 0; }

protected:
    // The steps of a run, each over its service from the container. Virtual so that a test can
    // record them in place of the services. The milestone sync gives the number of references it
    // could not refresh.
    virtual QCoro::Task<qint64> runMilestoneSync(PlanningSyncService::ProgressCallback onProgress, QString owner,
                                                 QString repo, QString planningRepoId,
                                                 std::optional<QString> projectId);
    virtual QCoro::Task<> runVelocitySync(QString planningRepoId, QString projectId);
    virtual QCoro::Task<> runBaselineCapture(QString planningRepoId);
    virtual QCoro::Task<> runSlippageAnalysis(QString planningRepoId);

private:
    // Suspends a call made during a run until the runs end. Not an aggregate: g++ 12 destroys an
    // aggregate temporary in `co_await T{...}` twice.
    class RunsEnded {
    public:
        explicit RunsEnded(std::vector<std::coroutine_handle<>>* waiters) : waiters_(waiters) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waiters_->push_back(handle); }
        void await_resume() const noexcept {}

    private:
        std::vector<std::coroutine_handle<>>* waiters_;
    };

    // The steps of syncPlanning, which counts the run around them.
    QCoro::Task<> _runPlanning(QString owner, QString repo, QString planningRepoId, std::optional<QString> projectId);
    void _resumeIdleWaiters();
    // One run for the planning repository the database holds now, or the kNotConfigured error.
    QCoro::Task<> _syncStoredRepository();

    bool running_ = false;
    bool rerunWanted_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
    // Runs of syncPlanning under way, also those started without sync().
    int activeRuns_ = 0;
    async::WaitList idleWaiters_;
};

inline const NotifierProvider<PlanningSyncNotifier> planningSyncProvider{"planningSyncProvider"};

}  // namespace kestrune
