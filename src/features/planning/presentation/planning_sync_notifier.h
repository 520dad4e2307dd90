#pragma once
// The one way to start a planning sync: fixes the order of the planning pipeline (milestones from
// GitHub, velocity from the Project, baselines, slippage analysis), holds the screen-facing
// PlanningSyncState and refreshes the planning providers after a run.

#include "features/planning/data/planning_sync_service.h"
#include "features/planning/presentation/planning_sync_state.h"
#include "platform/async/activity.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrune {

class PlanningSyncNotifier : public Notifier<PlanningSyncState> {
public:
    // The text shown when the selected workspace has no planning repository on GitHub to sync.
    static inline const QString kNotConfigured = QStringLiteral("Planning repository not configured");

    PlanningSyncState build(Ref&) override { return PlanningSyncState(); }

    // Runs a planning sync of the selected workspace's planning repository, read from the database
    // as the run starts (so a row or project written just before is used; the owner and name rules
    // are planningRepoInfoProvider's). Without one only the error becomes kNotConfigured. The only
    // way to start a run, so runs never overlap: a call made during a run only asks for one more
    // run, which starts when the current one ends (one however many calls asked); such a call
    // completes once no run is left. Never fails.
    QCoro::Task<> sync();

    // Completes once no run is active or asked for: at once when idle, else when the last run has
    // ended (a run started from a waiter's resumption is waited for too). Never fails.
    QCoro::Task<> idle();
    bool isIdle() const { return runs_.isIdle(); }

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
    // The run itself: milestone sync (the state then carries how many references it could not
    // refresh), velocity when there is a project (its failure is logged and passed over), baseline
    // capture, then in every workspace the slippage analysis; the demo workspace runs only the
    // analysis. Then the root planning providers are invalidated. A failure ends the run with its
    // text as the error, keeps the progress and invalidates nothing. Never fails.
    QCoro::Task<> syncPlanning(QString owner, QString repo, QString planningRepoId, std::optional<QString> projectId);
    // One run for the planning repository the database holds now, or the kNotConfigured error.
    QCoro::Task<> _syncStoredRepository();

    bool rerunWanted_ = false;
    async::Activity runs_;
};

extern const NotifierProvider<PlanningSyncNotifier> planningSyncProvider;

}  // namespace kestrune
