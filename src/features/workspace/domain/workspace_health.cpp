/*
 * Builds the score for a workspace with nothing to analyze: the value 1.0, level healthy, no
 * evidence and zero counts, stamped with the time of the call.
 */
#include "features/workspace/domain/workspace_health.h"

#include "platform/base/clock.h"

namespace kestrune {

WorkspaceHealthScore WorkspaceHealthScore::noData()
{
    return WorkspaceHealthScore({
        .score = 1.0,
        .level = WorkspaceHealthLevel::healthy,
        .summary = QStringLiteral("No milestones to analyze"),
        .evidence = QList<HealthEvidence>(),
        .calculatedAt = clock::now(),
        .milestonesAnalyzed = 0,
        .criticalRisks = 0,
        .warningRisks = 0,
        .velocityDeclining = false,
        .hasCapacityIssues = false,
    });
}

}  // namespace kestrune
