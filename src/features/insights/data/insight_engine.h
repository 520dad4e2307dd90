#pragma once
// Turns the stored health scores of a workspace's repositories and the state of its milestones into
// ranked insights (stale or risky repositories, pull-request backlogs, single points of failure,
// milestones at critical risk, Stretch work done before Must work, falling velocity, scope creep),
// promotes the most severe one to the hero when it is severe enough, and stores those not already
// listed.

#include "core/database/database.h"
#include "features/insights/domain/insight.h"
#include "features/planning/domain/milestone.h"
#include "features/scoring/data/scoring_service.h"
#include "features/workspace/domain/workspace.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class InsightEngine {
public:
    // `newId` gives the id of every insight (a random version-4 UUID unless a test says otherwise).
    InsightEngine(std::shared_ptr<AppDatabase> database, std::shared_ptr<ScoringService> scoringService,
                  std::function<QString()> newId = defaultNewId());

    // All insights of this run, most severe first (generation order among equals), the first one a
    // hero when it is critical or high. Repository insights come from the stored scores, one
    // repository after another; milestone insights from the milestones that are not completed
    // (none when `milestones` is absent). Before it completes, every insight whose title is not
    // already listed, undismissed, for the same repository (or for none) is stored. The clock is
    // read once. A failing score lookup or database call ends the run; rows stored before it stay.
    QCoro::Task<QList<InsightEntity>> generateInsights(std::optional<QList<MilestoneEntity>> milestones,
                                                       QList<RepositoryEntity> repositories, QString workspaceId);

private:
    // The evidence column: "label: value" per item, joined by "; "; the empty text for none.
    static QString _evidenceText(const QList<InsightEvidence>& evidence);

    static std::function<QString()> defaultNewId();
    // Rows are read again before every insert, so an insight stored earlier in the loop counts.
    static QCoro::Task<> _persistInsights(std::shared_ptr<AppDatabase> database, QList<InsightEntity> insights);

    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<ScoringService> scoringService_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
