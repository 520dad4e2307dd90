/*
 * Turns a few arguments into complete records by handing named fields to the shared builders,
 * which supply whatever is not set here. The pieces nest: issue references go into a milestone and
 * evidence goes into a risk, and the Must helpers both build on the general reference helper.
 * Identifiers and texts are fixed or derived from the arguments, so tests can compare whole JSON
 * and text forms. Nothing is kept between calls, so the same arguments give the same field values.
 */
#pragma once
// Small builders for the planning records, so that each test names only what it is about.

#include "features/planning/domain/milestone.h"
#include "features/planning/domain/slippage_risk.h"
#include "features/planning/domain/velocity.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/velocity_builders.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kestrune::test {

// The number also forms the id, so 42 gives "ref-42". References that share a list need different
// numbers if their ids are to differ. Passing nullopt as the state leaves it unset, which the JSON
// shows as null.
inline IssueReferenceEntity reference(IssueReferenceSection section, std::optional<qint64> points,
                                      std::optional<IssueState> state = IssueState::open, bool blocked = false,
                                      qint64 number = 1)
{
    return issueReferenceWith({
        .id = QStringLiteral("ref-%1").arg(number),
        .section = section,
        .issueNumber = number,
        .state = state,
        .storyPoints = points,
        .isBlocked = blocked,
    });
}

// Keeps the default number, so each call yields "ref-1". Use mustReferences or reference where ids
// must be distinct.
inline IssueReferenceEntity must(std::optional<qint64> points, IssueState state = IssueState::open)
{
    return reference(IssueReferenceSection::must, points, state);
}

// A milestone with nothing but what the arguments give.
inline MilestoneEntity milestone(QList<IssueReferenceEntity> references = {},
                                 std::optional<QDateTime> commitDate = std::nullopt,
                                 std::optional<QDateTime> targetDate = std::nullopt,
                                 QString title = QStringLiteral("Milestone"))
{
    return milestoneWith({
        .title = std::move(title),
        .commitDate = std::move(commitDate),
        .targetDate = std::move(targetDate),
        .issueReferences = std::move(references),
    });
}

// `count` Must references of one point each, all open.
inline QList<IssueReferenceEntity> mustReferences(qint64 count, qint64 pointsEach = 1)
{
    QList<IssueReferenceEntity> references;
    // Counts from 1, so a count of 3 gives ref-1, ref-2 and ref-3. A count of zero or less gives
    // an empty list.
    for (qint64 i = 1; i <= count; ++i)
        references.append(reference(IssueReferenceSection::must, pointsEach, IssueState::open, false, i));
    return references;
}

// Leaves the details unset, which the JSON form writes as null.
inline Evidence evidence(const char* label, const char* value)
{
    return Evidence({.label = QString::fromUtf8(label), .value = QString::fromUtf8(value)});
}

// The explanation and the detection time are constants, so exact JSON and text can be expected.
// Tests that put several risks in one list pass their own ids to tell them apart.
inline SlippageRiskEntity risk(SlippageRiskType type, QList<Evidence> items = {},
                               SlippageRiskSeverity severity = SlippageRiskSeverity::warning,
                               QString id = QStringLiteral("r1"))
{
    return slippageRiskWith({
        .id = std::move(id),
        .riskType = type,
        .severity = severity,
        .explanation = QStringLiteral("Why"),
        .evidence = std::move(items),
        .detectedAt = localTime(2024, 3, 4, 10),
    });
}

// Snapshot `id` of p1, iteration "it" named "Sprint", 24-hour days for two weeks from `start`, with
// 18 of 20 points completed.
inline VelocitySnapshotEntity snapshot(QString id, QDateTime start, double velocity)
{
    // The velocity is stored as given and not worked out from the points. The end is reached by
    // elapsed milliseconds, so its wall-clock time shifts when the local clocks change within the
    // two weeks.
    return velocitySnapshotWith({
        .id = std::move(id),
        .iterationId = QStringLiteral("it"),
        .iterationName = QStringLiteral("Sprint"),
        .startDate = start,
        .endDate = start.addMSecs(14 * 86'400'000LL),
        .plannedPoints = 20,
        .completedPoints = 18,
        .velocity = velocity,
    });
}

}  // namespace kestrune::test
