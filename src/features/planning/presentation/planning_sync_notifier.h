#pragma once
// The one way to start a planning sync: fixes the order of the planning pipeline (milestones from
// GitHub, velocity from the Project, baselines, slippage analysis), holds the screen-facing
// PlanningSyncState and refreshes the planning providers after a run.

#include "features/planning/data/planning_sync_service.h"
#include "features/planning/presentation/planning_sync_state.h"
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
    // are planningRepoInfoProvider's). Without one only the error becomes kNotConfigured. Runs
    // never overlap: a call made during a run only asks for one more run, which the running call
    // makes when its run ends (however many calls asked), and completes at once. Never fails.
    QCoro::Task<> sync();

    // The run itself: milestone sync, velocity when there is a project (its failure is logged and
    // passed over), baseline capture, then in every workspace the slippage analysis; the demo
    // workspace runs only the analysis. Then the root planning providers are invalidated. A failure
    // ends the run with its text as the error, keeps the progress and invalidates nothing. Never
    // fails. Does not look at other runs: the screens start runs through sync().
    QCoro::Task<> syncPlanning(QString owner, QString repo, QString planningRepoId, std::optional<QString> projectId);

protected:
    // The steps of a run, each over its service from the container. Virtual so that a test can
    // record them in place of the services.
    virtual QCoro::Task<> runMilestoneSync(PlanningSyncService::ProgressCallback onProgress, QString owner,
                                           QString repo, QString planningRepoId, std::optional<QString> projectId);
    virtual QCoro::Task<> runVelocitySync(QString planningRepoId, QString projectId);
    virtual QCoro::Task<> runBaselineCapture(QString planningRepoId);
    virtual QCoro::Task<> runSlippageAnalysis(QString planningRepoId);

private:
    // One run for the planning repository the database holds now, or the kNotConfigured error.
    QCoro::Task<> _syncStoredRepository();

    bool running_ = false;
    bool rerunWanted_ = false;
};

inline const NotifierProvider<PlanningSyncNotifier> planningSyncProvider{"planningSyncProvider"};

}  // namespace kestrune
