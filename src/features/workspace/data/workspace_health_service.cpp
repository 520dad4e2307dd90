/*
 * Turns open milestones and velocity snapshots into a score from 0 to 1, a level, a one-line
 * summary and a list of evidence. The score starts at 1.0; critical risks, warnings, declining
 * velocity and exceeded capacity each take their share off, and each deduction adds the evidence
 * entry that explains it. The clamped score alone picks the level, and the level with the risk
 * counts then picks the summary. Nothing is kept between calls, and the clock is the one input
 * besides the arguments.
 */
#include "features/workspace/data/workspace_health_service.h"

#include "platform/base/clock.h"

#include <algorithm>

namespace kestrune {

namespace {

// `count` followed by `word`, with "s" unless the count is 1.
QString counted(int count, const QString& word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString summaryFor(WorkspaceHealthLevel level, int critical, int total, int activeMilestones)
{
    switch (level) {
    case WorkspaceHealthLevel::critical:
        // Warnings alone can reach this level: five of them score 1.0 - 0.75 = 0.25, and the text
        // then reads "5 issues requiring attention" without calling any of them critical.
        if (critical >= 1)
            return counted(critical, QStringLiteral("critical issue"))
                   + QStringLiteral(" requiring immediate attention");
        return counted(total, QStringLiteral("issue")) + QStringLiteral(" requiring attention");
    case WorkspaceHealthLevel::healthy:
        return QStringLiteral("All ") + counted(activeMilestones, QStringLiteral("milestone"))
               + QStringLiteral(" on track");
    case WorkspaceHealthLevel::warning: break;
    }
    if (total == 0)
        return QStringLiteral("Velocity or capacity concerns detected");
    return counted(total, QStringLiteral("issue")) + QStringLiteral(" need monitoring");
}

}  // namespace

WorkspaceHealthScore
WorkspaceHealthService::calculateHealth(const QList<MilestoneEntity>& milestones,
                                        const QList<VelocitySnapshotEntity>& velocitySnapshots) const
{
    const QDateTime calculatedAt = clock::now();

    // Holds pointers into the caller's list rather than copies, so they are good only while that
    // list stays unchanged, here until the call returns.
    QList<const MilestoneEntity*> active;
    for (const MilestoneEntity& milestone : milestones) {
        if (milestone.state() != MilestoneState::completed)
            active.append(&milestone);
    }
    // Without this exit an empty plan would lose nothing for risks and read as "All 0 milestones
    // on track".
    if (active.isEmpty())
        return WorkspaceHealthScore::noData();

    int critical = 0;
    int warnings = 0;
    bool capacityExceeded = false;
    for (const MilestoneEntity* milestone : active) {
        for (const SlippageRiskEntity& risk : milestone->slippageRisks()) {
            // Risks of any other severity are not counted and cost nothing. Exceeded capacity is
            // noted only from a risk of error severity, so its deduction always comes on top of at
            // least one critical risk.
            if (risk.severity() == SlippageRiskSeverity::error) {
                ++critical;
                if (risk.riskType() == SlippageRiskType::capacityExceeded)
                    capacityExceeded = true;
            } else if (risk.severity() == SlippageRiskSeverity::warning) {
                ++warnings;
            }
        }
    }

    // The level boundaries are compared on the result, so every step is one double operation in
    // exactly this order: c × 0.3 is taken off 1.0 in one go, and so is w × 0.15.
    double score = 1.0;
    QList<HealthEvidence> evidence;
    if (critical > 0) {
        evidence.append(HealthEvidence({
            .label = QStringLiteral("Critical risks"),
            .value = QString::number(critical),
            .impact = -(critical * 0.3),
            .detail = counted(critical, QStringLiteral("critical risk")) + QStringLiteral(" detected"),
        }));
        score = 1.0 - critical * 0.3;
    }
    if (warnings > 0) {
        evidence.append(HealthEvidence({
            .label = QStringLiteral("Warning risks"),
            .value = QString::number(warnings),
            .impact = -(warnings * 0.15),
            .detail = counted(warnings, QStringLiteral("warning")) + QStringLiteral(" detected"),
        }));
        score -= warnings * 0.15;
    }
    const bool velocityDeclining = VelocitySnapshotListExtension::isVelocityDeclining(velocitySnapshots);
    if (velocityDeclining) {
        evidence.append(HealthEvidence({
            .label = QStringLiteral("Velocity trend"),
            .value = QStringLiteral("Declining"),
            .impact = -0.1,
            .detail = QStringLiteral("Velocity has declined over the last 3 iterations"),
        }));
        score -= 0.1;
    }
    // Taken once, however many milestones exceed capacity. One such risk gives 1.0 - 0.3 - 0.15 =
    // 0.55, a warning; a second critical risk brings it to 0.25, which is critical.
    if (capacityExceeded) {
        evidence.append(HealthEvidence({
            .label = QStringLiteral("Capacity"),
            .value = QStringLiteral("Exceeded"),
            .impact = -0.15,
            .detail = QStringLiteral("One or more milestones exceed team capacity"),
        }));
        score -= 0.15;
    }
    // Four critical risks would give -0.2, which becomes 0. The evidence keeps its full impact of
    // -1.2, so the impacts need not add up to the score shown.
    score = std::clamp(score, 0.0, 1.0);

    // Both boundaries belong to warning: one critical risk, or two warnings, leaves 0.7 and is no
    // longer healthy, while a single warning leaves 0.85 and still is.
    WorkspaceHealthLevel level = WorkspaceHealthLevel::warning;
    if (score < 0.4)
        level = WorkspaceHealthLevel::critical;
    else if (score > 0.7)
        level = WorkspaceHealthLevel::healthy;

    const int activeCount = static_cast<int>(active.size());
    return WorkspaceHealthScore({
        .score = score,
        .level = level,
        .summary = summaryFor(level, critical, critical + warnings, activeCount),
        .evidence = evidence,
        .calculatedAt = calculatedAt,
        .milestonesAnalyzed = activeCount,
        .criticalRisks = critical,
        .warningRisks = warnings,
        .velocityDeclining = velocityDeclining,
        .hasCapacityIssues = capacityExceeded,
    });
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<WorkspaceHealthService>> workspaceHealthServiceProvider{
    "workspaceHealthServiceProvider", [](Ref&) { return std::make_shared<WorkspaceHealthService>(); }};

}  // namespace kestrune
