#pragma once
// Milestones, references, risks and the planning repository for the tests. One builder per record gives every field a
// plain value and takes the fields a test is about as changes, milestoneWith({.title = "Beta"}); the shorthands below
// them name the cases several tests share.

#include "features/planning/domain/milestone.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "support/fixed_clock.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrune::test {

// Planning repository "p1" of workspace "w1": acme/plan, without a Project, a workspace repository
// or a parse time.
inline PlanningRepositoryEntity planningRepositoryWith(PlanningRepositoryEntity::Changes changes = {})
{
    return PlanningRepositoryEntity({
                                        .id = QStringLiteral("p1"),
                                        .workspaceId = QStringLiteral("w1"),
                                        .owner = QStringLiteral("acme"),
                                        .name = QStringLiteral("plan"),
                                        .fullName = QStringLiteral("acme/plan"),
                                        .projectId = std::nullopt,
                                        .repositoryId = std::nullopt,
                                        .lastParsedAt = std::nullopt,
                                    })
        .copyWith(std::move(changes));
}

// Reference "ref-1" of milestone "m1" to acme/api#1, a Must issue not yet looked up on GitHub
// (no state, title or points), not blocked.
inline IssueReferenceEntity issueReferenceWith(IssueReferenceEntity::Changes changes = {})
{
    return IssueReferenceEntity({
                                    .id = QStringLiteral("ref-1"),
                                    .milestoneId = QStringLiteral("m1"),
                                    .section = IssueReferenceSection::must,
                                    .repoOwner = QStringLiteral("acme"),
                                    .repoName = QStringLiteral("api"),
                                    .issueNumber = 1,
                                    .isBlocked = false,
                                })
        .copyWith(std::move(changes));
}

// Risk "risk-1" of milestone "m1": a capacity warning titled "Risk", explained "Because", without
// evidence, found on 1 March 2024.
inline SlippageRiskEntity slippageRiskWith(SlippageRiskEntity::Changes changes = {})
{
    return SlippageRiskEntity({
                                  .id = QStringLiteral("risk-1"),
                                  .milestoneId = QStringLiteral("m1"),
                                  .riskType = SlippageRiskType::capacityExceeded,
                                  .severity = SlippageRiskSeverity::warning,
                                  .title = QStringLiteral("Risk"),
                                  .explanation = QStringLiteral("Because"),
                                  .evidence = QList<Evidence>(),
                                  .detectedAt = localTime(2024, 3, 1),
                              })
        .copyWith(std::move(changes));
}

// Milestone "m1" of planning repository "p1", issue 7 titled "Milestone", active, with no dates,
// description, owner, warnings, references, risks or baseline.
inline MilestoneEntity milestoneWith(MilestoneEntity::Changes changes = {})
{
    return MilestoneEntity({
                               .id = QStringLiteral("m1"),
                               .planningRepoId = QStringLiteral("p1"),
                               .issueNumber = 7,
                               .title = QStringLiteral("Milestone"),
                               .state = MilestoneState::active,
                               .parseWarnings = QList<ParseWarning>(),
                               .issueReferences = QList<IssueReferenceEntity>(),
                               .slippageRisks = QList<SlippageRiskEntity>(),
                               .initialMustCount = 0,
                               .initialMustPoints = 0,
                           })
        .copyWith(std::move(changes));
}

inline IssueReferenceEntity mustIssue(std::optional<qint64> points, IssueState state = IssueState::open,
                                      qint64 number = 1, bool blocked = false)
{
    return issueReferenceWith({
        .id = QStringLiteral("ref-%1").arg(number),
        .issueNumber = number,
        .state = state,
        .storyPoints = points,
        .isBlocked = blocked,
    });
}

inline SlippageRiskEntity riskOf(SlippageRiskSeverity severity, QString title,
                                 QString milestoneId = QStringLiteral("m1"),
                                 QString explanation = QStringLiteral("Explained"))
{
    return slippageRiskWith({
        .id = QStringLiteral("risk-") + title,
        .milestoneId = std::move(milestoneId),
        .severity = severity,
        .title = std::move(title),
        .explanation = std::move(explanation),
    });
}

inline MilestoneEntity milestoneOf(QString id, QString title, MilestoneState state = MilestoneState::active,
                                   std::optional<QDateTime> commitDate = std::nullopt,
                                   QList<IssueReferenceEntity> references = {}, QList<SlippageRiskEntity> risks = {})
{
    return milestoneWith({
        .id = std::move(id),
        .title = std::move(title),
        .commitDate = std::move(commitDate),
        .state = state,
        .issueReferences = std::move(references),
        .slippageRisks = std::move(risks),
    });
}

}  // namespace kestrune::test
