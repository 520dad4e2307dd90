#pragma once
// The cockpit's milestone focus as values: the risk pairs of the active milestones in severity
// order, and the texts of the critical card, the at-risk tile and the "more" button.

#include "features/planning/domain/milestone.h"

#include <QList>
#include <QString>

namespace kestrune::milestone_focus {

// One risk of one milestone.
struct RiskPair {
    MilestoneEntity milestone;
    SlippageRiskEntity risk;
};

// Every risk of every milestone in list order, then sorted by severity (error, warning, info),
// keeping that order among equals.
QList<RiskPair> riskPairs(const QList<MilestoneEntity>& active);
// The pairs of error severity, in order.
QList<RiskPair> criticalPairs(const QList<RiskPair>& sorted);

// "Critical Risk" for one, else "2 Critical Risks".
QString criticalCountText(qsizetype count);
// "1 milestone at risk", "2 milestones at risk".
QString atRiskText(qsizetype count);
// "View 2 more milestones"; empty with three or fewer.
QString moreText(qsizetype activeCount);

// How many milestone tiles the section shows.
inline constexpr qsizetype kTileCount = 3;

}  // namespace kestrune::milestone_focus
