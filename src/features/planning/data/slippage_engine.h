#pragma once
// Decides what threatens each milestone's commit date: the date has passed, the Must list is empty,
// there is no velocity yet, the open points do not fit the working days left, Must issues are
// blocked, velocity is falling, estimates are missing, or the scope grew since its baseline. The
// findings replace the milestone's stored slippage risks, and its state is worked out again.

#include "features/planning/data/planning_data_repository.h"
#include "features/planning/domain/milestone.h"
#include "features/planning/domain/slippage_risk.h"
#include "features/planning/domain/velocity.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kestrune {

class SlippageEngine {
public:
    // `newId` gives the id of every risk (a random version-4 UUID unless a test says otherwise).
    explicit SlippageEngine(std::shared_ptr<PlanningDataRepository> repository,
                            std::function<QString()> newId = defaultNewId());

    // The milestone's risks in the order of the checks, all with new ids and one detection time:
    // the clock is read once. `averageVelocity` is in points per working day. Touches nothing else.
    QList<SlippageRiskEntity> detectRisks(const MilestoneEntity& milestone,
                                          const QList<VelocitySnapshotEntity>& snapshots, double averageVelocity) const;

    // Every milestone of the planning repository, one after another in the order read: its risks are
    // replaced by newly detected ones (the mean velocity of all stored snapshots, the clock read
    // once for the whole run), and its state is written back only when it changed. A failing
    // repository call ends the run; the milestones handled before it keep what was written.
    QCoro::Task<> analyzeAllMilestones(QString planningRepoId);

private:
    friend class SlippageEngineTestAccess;

    // completed when there are Must references and every one is closed; otherwise atRisk when a risk
    // is error-level; otherwise active.
    static MilestoneState _calculateMilestoneState(const MilestoneEntity& milestone,
                                                   const QList<SlippageRiskEntity>& risks);

    static std::function<QString()> defaultNewId();
    static QList<SlippageRiskEntity> _detectRisks(const MilestoneEntity& milestone,
                                                  const QList<VelocitySnapshotEntity>& snapshots,
                                                  double averageVelocity, const QDateTime& now,
                                                  const std::function<QString()>& newId);

    std::shared_ptr<PlanningDataRepository> repository_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
