#pragma once
// Milestones, references and risks for the widget tests, each naming only what a test is about.

#include "features/planning/domain/milestone.h"
#include "support/fixed_clock.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrune::test {

inline IssueReferenceEntity mustIssue(std::optional<qint64> points, IssueState state = IssueState::open,
                                      qint64 number = 1, bool blocked = false)
{
    return IssueReferenceEntity({
        .id = QStringLiteral("ref-%1").arg(number),
        .milestoneId = QStringLiteral("m1"),
        .section = IssueReferenceSection::must,
        .repoOwner = QStringLiteral("acme"),
        .repoName = QStringLiteral("api"),
        .issueNumber = number,
        .state = state,
        .title = std::nullopt,
        .storyPoints = points,
        .isBlocked = blocked,
    });
}

inline SlippageRiskEntity riskOf(SlippageRiskSeverity severity, QString title, QString milestoneId = QStringLiteral("m1"),
                                 QString explanation = QStringLiteral("Explained"))
{
    return SlippageRiskEntity({
        .id = QStringLiteral("risk-") + title,
        .milestoneId = std::move(milestoneId),
        .riskType = SlippageRiskType::capacityExceeded,
        .severity = severity,
        .title = std::move(title),
        .explanation = std::move(explanation),
        .evidence = QList<Evidence>{},
        .detectedAt = localTime(2024, 3, 1),
    });
}

inline MilestoneEntity milestoneOf(QString id, QString title, MilestoneState state = MilestoneState::active,
                                   std::optional<QDateTime> commitDate = std::nullopt,
                                   QList<IssueReferenceEntity> references = {}, QList<SlippageRiskEntity> risks = {})
{
    return MilestoneEntity({
        .id = std::move(id),
        .planningRepoId = QStringLiteral("p1"),
        .issueNumber = 7,
        .title = std::move(title),
        .description = std::nullopt,
        .manualStartDate = std::nullopt,
        .commitDate = std::move(commitDate),
        .targetDate = std::nullopt,
        .owner = std::nullopt,
        .state = state,
        .parseWarnings = QList<ParseWarning>{},
        .issueReferences = std::move(references),
        .slippageRisks = std::move(risks),
        .initialMustCount = 0,
        .initialMustPoints = 0,
        .baselineCapturedAt = std::nullopt,
    });
}

}  // namespace kestrune::test
