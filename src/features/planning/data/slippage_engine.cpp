/*
 * Judges how likely planning milestones are to miss their commit date and stores the verdict. A
 * set of independent checks looks at one milestone, the velocity snapshots and a single instant,
 * and each gives at most one finding. The findings become risk entities with ids, and these,
 * together with the state of the must-have issues, decide whether the milestone is completed, at
 * risk or active. The full run reads milestones and snapshots once per planning repository, then
 * writes the risks of each milestone and, where it changed, the new state.
 */
#include "features/planning/data/slippage_engine.h"

#include "features/planning/domain/display_numbers.h"
#include "features/planning/domain/planning_numbers.h"
#include "features/planning/domain/working_days.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace kestrune {
namespace {
// Named apart from the other files of this library, which share one unity-build source.
namespace slippage {

using display_numbers::oneDecimal;

// One finding before it gets its id, milestone and detection time.
struct Finding {
    SlippageRiskType type;
    // An error has an effect beyond display: a single one puts a milestone with open must-have
    // issues at risk, while info and warning leave it active.
    SlippageRiskSeverity severity;
    QString title;
    QString explanation;
    QList<Evidence> evidence;
};

Evidence item(const QString& label, const QString& value)
{
    return Evidence({.label = label, .value = value});
}

QString whole(qint64 number)
{
    return QString::number(number);
}

// Rounds to one decimal and adds the unit, so 2.5 reads "2.5 pts/day". The evidence values for
// velocity go through here to keep one format.
QString pointsPerDay(double velocity)
{
    return oneDecimal(velocity) + QStringLiteral(" pts/day");
}

// The local calendar day as year-MM-dd, the year as a plain number.
QString dateText(const QDateTime& instant)
{
    // The conversion to local time comes before the date is taken, since an instant stored in UTC
    // can fall on a different calendar day for the user.
    const QDate day = instant.toLocalTime().date();
    // Month and day are padded to two digits: 5 March 2025 gives "2025-03-05".
    return QString::number(day.year()) + QLatin1Char('-') + QString::number(day.month()).rightJustified(2, u'0')
           + QLatin1Char('-') + QString::number(day.day()).rightJustified(2, u'0');
}

// The milestone's measures that depend on "now", all from the one instant of the call, worked out
// as MilestoneEntity does from the clock.
struct Moment {
    // Held by reference, so a Moment must not outlive the milestone it was made from; `now` is its
    // own copy.
    const MilestoneEntity& milestone;
    QDateTime now;

    // Nothing means there is no commit date, while 0 means the date has passed. The count is
    // therefore never negative on account of a past date, and callers must tell the two cases
    // apart.
    std::optional<qint64> weekdaysUntilCommit() const
    {
        const std::optional<QDateTime>& commit = milestone.commitDate();
        if (!commit)
            return std::nullopt;
        if (*commit < now)
            return 0;
        return working_days::countWeekdays(now, *commit);
    }

    // The commit date lies at least 24 hours in the past.
    bool isPastDue() const
    {
        const std::optional<QDateTime>& commit = milestone.commitDate();
        return commit && working_days::wholeDaysBetween(now, *commit) < 0;
    }

    // The day the remaining must-have points run out at the given velocity, counted in weekdays
    // from `now`. With 20 points left at 3.0 points per day, 6.67 is rounded up to 7 weekdays.
    // There is no prediction without a positive velocity, without remaining points, or for a
    // milestone already stored as completed.
    std::optional<QDateTime> predictedCompletionDate(double velocity) const
    {
        // Written as a negated comparison so that a NaN velocity is turned away along with zero
        // and negative ones, before it reaches the division.
        if (!(velocity > 0.0))
            return std::nullopt;
        const qint64 remaining = milestone.remainingMustPoints();
        if (remaining <= 0 || milestone.state() == MilestoneState::completed)
            return std::nullopt;
        const std::optional<qint64> days = planning_numbers::ceilToWhole(static_cast<double>(remaining) / velocity);
        if (!days)
            return std::nullopt;
        const QDateTime predicted = working_days::addWeekdays(now, *days);
        // Adding a very large number of weekdays can leave the range QDateTime can hold; such a
        // result counts as no prediction, so callers never format or compare an invalid date.
        if (!predicted.isValid())
            return std::nullopt;
        return predicted;
    }

    // Compares local calendar days, not instants: the phase ends when the commit day begins, even
    // if the commit time is later that day. Without a commit date it does not end.
    bool isInRefinementPhase() const
    {
        const std::optional<QDateTime>& commit = milestone.commitDate();
        if (!commit)
            return true;
        return now.toLocalTime().date() < commit->toLocalTime().date();
    }
};

// Applies as soon as the commit instant has passed, which is earlier than Moment::isPastDue, where
// a full 24 hours are needed. A commit date three hours back therefore already gives an error,
// with 0 as its day count.
std::optional<Finding> pastDue(const Moment& at)
{
    const std::optional<QDateTime>& commit = at.milestone.commitDate();
    if (!commit || !(*commit < at.now))
        return std::nullopt;
    const qint64 days = working_days::wholeDaysBetween(*commit, at.now);
    const QString date = dateText(*commit);
    return Finding{
        SlippageRiskType::pastDue,
        SlippageRiskSeverity::error,
        QStringLiteral("Milestone is past due"),
        QStringLiteral("The commit date was ") + whole(days) + QStringLiteral(" days ago on ") + date
            + QStringLiteral("."),
        {item(QStringLiteral("Commit Date"), date), item(QStringLiteral("Days Past Due"), whole(days))},
    };
}

// Stands in for the checks that need must-have issues: blocked, missingEstimates and refinement
// all stay silent on an empty Must section.
std::optional<Finding> noIssues(const MilestoneEntity& milestone)
{
    if (!milestone.mustHave().isEmpty())
        return std::nullopt;
    return Finding{
        SlippageRiskType::noIssues,
        SlippageRiskSeverity::warning,
        QStringLiteral("No must-have issues assigned"),
        QStringLiteral("This milestone has no issues in the Must section. Add issues to track progress."),
        {},
    };
}

// Needs both an average of 0 and an empty snapshot list.
std::optional<Finding> noVelocityBaseline(const QList<VelocitySnapshotEntity>& snapshots, double velocity)
{
    // Snapshots that all measured 0 are still a baseline.
    if (velocity != 0.0 || !snapshots.isEmpty())
        return std::nullopt;
    return Finding{
        SlippageRiskType::noVelocityBaseline,
        SlippageRiskSeverity::warning,
        QStringLiteral("No velocity baseline established"),
        QStringLiteral("Complete at least one sprint iteration in your GitHub Project to enable accurate risk "
                       "assessment and capacity planning."),
        {},
    };
}

// Maps a slip in days to a severity: up to 7 is info, 8 to 14 a warning, 15 and more an error. The
// caller passes positive values, so the lowest band starts at 1.
SlippageRiskSeverity slipSeverity(qint64 slipDays)
{
    if (slipDays >= 15)
        return SlippageRiskSeverity::error;
    if (slipDays >= 8)
        return SlippageRiskSeverity::warning;
    return SlippageRiskSeverity::info;
}

// Compares the pace needed until the commit date with the measured one. The outcomes are tried in
// order: no velocity to compare with, a predicted slip, then a thin margin. The order matters
// because a slip of a day or more must be reported as such even when the factor is also above 1.5.
std::optional<Finding> capacity(const Moment& at, double velocity)
{
    if (at.isPastDue())
        return std::nullopt;
    const qint64 remaining = at.milestone.remainingMustPoints();
    const std::optional<qint64> weekdays = at.weekdaysUntilCommit();
    // Guards the division below against zero weekdays. It also keeps this finding apart from
    // pastDue: once the commit instant has passed the count is 0, so one milestone never gets
    // both.
    if (remaining <= 0 || !weekdays || *weekdays <= 0)
        return std::nullopt;
    // Points per working day needed; the ratios in this order so that the thresholds fall as
    // written (3.0 / 2.0 is exactly 1.5).
    const double required = static_cast<double>(remaining) / static_cast<double>(*weekdays);
    const Evidence remainingItem = item(QStringLiteral("Remaining Points"), whole(remaining));
    const Evidence weekdaysItem = item(QStringLiteral("Weekdays Remaining"), whole(*weekdays));

    // Without a usable velocity just the needed pace can be told, at info level: 20 points over 8
    // weekdays give 2.5 pts/day. Returning here also keeps a zero velocity out of the factor
    // below.
    if (!(velocity > 0.0)) {
        return Finding{
            SlippageRiskType::capacityExceeded,
            SlippageRiskSeverity::info,
            QStringLiteral("Requires ") + oneDecimal(required) + QStringLiteral(" pts/day to complete on time"),
            whole(remaining) + QStringLiteral(" points remaining over ") + whole(*weekdays)
                + QStringLiteral(" weekdays. Establish a velocity baseline to assess if this is achievable."),
            {remainingItem, weekdaysItem, item(QStringLiteral("Required Velocity"), pointsPerDay(required))},
        };
    }

    // The slip is measured in whole days of elapsed time, weekends included, although the
    // prediction itself advances by weekdays. Reading the commit date without a check is fine
    // here, because the weekday count above exists only when there is one.
    const std::optional<QDateTime> predicted = at.predictedCompletionDate(velocity);
    std::optional<qint64> slipDays;
    if (predicted)
        slipDays = working_days::wholeDaysBetween(*at.milestone.commitDate(), *predicted);
    const double factor = required / velocity;

    if (predicted && slipDays && *slipDays > 0) {
        const QString completion = dateText(*predicted);
        return Finding{
            SlippageRiskType::capacityExceeded,
            slipSeverity(*slipDays),
            QStringLiteral("Predicted to slip by ") + whole(*slipDays) + QStringLiteral(" days"),
            QStringLiteral("At current velocity of ") + oneDecimal(velocity)
                + QStringLiteral(" pts/day, expected completion is ") + completion + QStringLiteral(". Need ")
                + oneDecimal(factor) + QStringLiteral("x current velocity to hit commit date."),
            {remainingItem, weekdaysItem, item(QStringLiteral("Current Velocity"), pointsPerDay(velocity)),
             item(QStringLiteral("Predicted Completion"), completion)},
        };
    }
    // Reached when no slip of at least one whole day was found, which includes having no
    // prediction at all. Both limits are exclusive: a factor of 1.5 gives nothing, 2.0 is still
    // info, and 2.1 is a warning.
    if (factor > 1.5) {
        return Finding{
            SlippageRiskType::capacityExceeded,
            factor > 2.0 ? SlippageRiskSeverity::warning : SlippageRiskSeverity::info,
            QStringLiteral("Requires ") + oneDecimal(factor) + QStringLiteral("x average velocity"),
            QStringLiteral("Need ") + oneDecimal(required) + QStringLiteral(" pts/day but average is ")
                + oneDecimal(velocity) + QStringLiteral(" pts/day. Currently on track but with little margin."),
            {remainingItem, weekdaysItem, item(QStringLiteral("Average Velocity"), pointsPerDay(velocity)),
             item(QStringLiteral("Required Velocity"), pointsPerDay(required))},
        };
    }
    return std::nullopt;
}

// Looks at the Must section alone and lists every blocked issue as evidence, labelled with its
// full reference; a missing title is shown as "Untitled".
std::optional<Finding> blocked(const MilestoneEntity& milestone)
{
    const QList<IssueReferenceEntity> blockedMust = IssueReferenceListExtension::blocked(milestone.mustHave());
    if (blockedMust.isEmpty())
        return std::nullopt;
    QList<Evidence> evidence;
    for (const IssueReferenceEntity& reference : blockedMust)
        evidence.append(item(reference.fullReference(), reference.title().value_or(QStringLiteral("Untitled"))));
    return Finding{
        SlippageRiskType::blocked,
        SlippageRiskSeverity::warning,
        whole(blockedMust.size()) + QStringLiteral(" must-have issue(s) blocked"),
        QStringLiteral("Blocked issues in the Must section may delay milestone completion."),
        std::move(evidence),
    };
}

// The decision rests on isVelocityDeclining; the three recent snapshots are fetched afterwards
// just to illustrate it. The same values go into the sentence, joined by arrows, and into the
// evidence under their iteration names.
std::optional<Finding> velocityDecline(const QList<VelocitySnapshotEntity>& snapshots)
{
    if (!VelocitySnapshotListExtension::isVelocityDeclining(snapshots))
        return std::nullopt;
    QStringList velocities;
    QList<Evidence> evidence;
    for (const VelocitySnapshotEntity& snapshot : VelocitySnapshotListExtension::recent(snapshots, 3)) {
        velocities.append(oneDecimal(snapshot.velocity()));
        evidence.append(item(snapshot.iterationName(), pointsPerDay(snapshot.velocity())));
    }
    return Finding{
        SlippageRiskType::velocityDecline,
        SlippageRiskSeverity::warning,
        QStringLiteral("Velocity declining over 3 iterations"),
        QStringLiteral("Team velocity has been decreasing: ") + velocities.join(QStringLiteral(" -> "))
            + QStringLiteral(" pts/day."),
        std::move(evidence),
    };
}

// Reports when more than 30% of the must-have issues have no story points. Three of ten stay
// silent, four of ten are reported. An estimate of 0 counts as an estimate, since the test is
// whether a value is present.
std::optional<Finding> missingEstimates(const MilestoneEntity& milestone)
{
    const QList<IssueReferenceEntity> must = milestone.mustHave();
    if (must.isEmpty())
        return std::nullopt;
    const qint64 total = must.size();
    const qint64 unestimated = std::count_if(must.cbegin(), must.cend(), [](const IssueReferenceEntity& reference) {
        return !reference.storyPoints().has_value();
    });
    // Both counts are converted first, as an integer division would give 0 for every partial
    // share. The early return on an empty section keeps the divisor above zero.
    const double fraction = static_cast<double>(unestimated) / static_cast<double>(total);
    if (!(fraction > 0.3))
        return std::nullopt;
    return Finding{
        SlippageRiskType::missingEstimates,
        SlippageRiskSeverity::info,
        whole(display_numbers::percentTruncated(fraction)) + QStringLiteral("% of must-have issues lack estimates"),
        whole(unestimated) + QStringLiteral(" of ") + whole(total)
            + QStringLiteral(" issues in Must section have no story points, making velocity calculations unreliable."),
        {item(QStringLiteral("Issues Without Estimates"), whole(unestimated)),
         item(QStringLiteral("Total Must-Have Issues"), whole(total))},
    };
}

// Tells that scope may still change freely, so it is info and never affects the milestone state.
// It carries the scopeCreep type, which means that code filtering risks by type receives this
// notice as well and has to look at the severity to separate them.
std::optional<Finding> refinement(const Moment& at)
{
    const MilestoneEntity& milestone = at.milestone;
    const qint64 mustCount = milestone.mustHave().size();
    if (!at.isInRefinementPhase() || mustCount == 0)
        return std::nullopt;
    QList<Evidence> evidence{item(QStringLiteral("Current Points"), whole(milestone.mustPoints())),
                             item(QStringLiteral("Current Issues"), whole(mustCount))};
    QString explanation;
    if (const std::optional<QDateTime>& commit = milestone.commitDate()) {
        explanation = QStringLiteral("Scope will be baselined on ") + dateText(*commit)
                      + QStringLiteral(". Issue/task changes until then are considered normal refinement.");
        evidence.append(item(QStringLiteral("Commit Date"), dateText(*commit)));
    } else {
        explanation = QStringLiteral(
            "Set a commit date to lock the scope baseline. Until then, changes are considered normal refinement.");
    }
    return Finding{SlippageRiskType::scopeCreep, SlippageRiskSeverity::info, QStringLiteral("Refinement phase"),
                   std::move(explanation), std::move(evidence)};
}

std::optional<Finding> scopeCreep(const MilestoneEntity& milestone)
{
    const double creep = milestone.scopeCreepPercentage();
    if (!(creep > 0.3))
        return std::nullopt;
    const bool significant = creep > 0.5;
    const qint64 added = milestone.scopeCreepPoints();
    QList<Evidence> evidence{item(QStringLiteral("Committed Points"), whole(milestone.initialMustPoints())),
                             item(QStringLiteral("Current Points"), whole(milestone.mustPoints())),
                             item(QStringLiteral("Points Added"), whole(added))};
    // The issue count is added as evidence for the error level alone, and just when the milestone
    // reports a scope change in issues.
    if (significant && milestone.scopeChangeIssueCount() > 0)
        evidence.append(item(QStringLiteral("Issues Added"), whole(milestone.scopeCreepIssueCount())));
    return Finding{
        SlippageRiskType::scopeCreep,
        significant ? SlippageRiskSeverity::error : SlippageRiskSeverity::warning,
        (significant ? QStringLiteral("Significant scope creep: +") : QStringLiteral("Scope creep: +")) + whole(added)
            + QStringLiteral(" points"),
        whole(display_numbers::percentTruncated(creep))
            + QStringLiteral("% more work added since commit date. Committed: ") + whole(milestone.initialMustPoints())
            + QStringLiteral(" pts, Current: ") + whole(milestone.mustPoints()) + QStringLiteral(" pts."),
        std::move(evidence),
    };
}

// Chooses one of two checks, so a milestone gets at most one risk of the scopeCreep type. Growth
// is measured only against a captured baseline of at least 1 point; a baseline of 0 points offers
// nothing to compare with and is handled like a missing one. Without a baseline, nothing is
// reported from the commit day on.
std::optional<Finding> scope(const Moment& at)
{
    const MilestoneEntity& milestone = at.milestone;
    const bool hasBaseline = milestone.baselineCapturedAt().has_value() && milestone.initialMustPoints() >= 1;
    return hasBaseline ? scopeCreep(milestone) : refinement(at);
}

}  // namespace slippage
}  // namespace

SlippageEngine::SlippageEngine(std::shared_ptr<PlanningDataRepository> repository, std::function<QString()> newId)
    : repository_(std::move(repository)), newId_(std::move(newId))
{
}

std::function<QString()> SlippageEngine::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

// Reads the clock once and hands everything to _detectRisks. Nothing is stored, so a caller can
// use it for a look at the risks without changing the database.
QList<SlippageRiskEntity> SlippageEngine::detectRisks(const MilestoneEntity& milestone,
                                                      const QList<VelocitySnapshotEntity>& snapshots,
                                                      double averageVelocity) const
{
    return _detectRisks(milestone, snapshots, averageVelocity, clock::now(), newId_);
}

// Takes the instant and the id source as arguments and uses no member of the engine, which lets
// analyzeAllMilestones call it after the engine is gone and makes the result repeatable for a
// fixed `now`.
QList<SlippageRiskEntity> SlippageEngine::_detectRisks(const MilestoneEntity& milestone,
                                                       const QList<VelocitySnapshotEntity>& snapshots,
                                                       double averageVelocity, const QDateTime& now,
                                                       const std::function<QString()>& newId)
{
    const slippage::Moment at{milestone, now};
    // The braces evaluate the checks from top to bottom, and the position here is also the order
    // of the risks in the result. A new check has to be added to this list to take part.
    const std::optional<slippage::Finding> findings[] = {
        slippage::pastDue(at),
        slippage::noIssues(milestone),
        slippage::noVelocityBaseline(snapshots, averageVelocity),
        slippage::capacity(at, averageVelocity),
        slippage::blocked(milestone),
        slippage::velocityDecline(snapshots),
        slippage::missingEstimates(milestone),
        slippage::scope(at),
    };
    QList<SlippageRiskEntity> risks;
    for (const std::optional<slippage::Finding>& finding : findings) {
        if (!finding)
            continue;
        // Ids are drawn only for checks that found something, and all risks of one call share the
        // same detection time.
        risks.append(SlippageRiskEntity({
            .id = newId(),
            .milestoneId = milestone.id(),
            .riskType = finding->type,
            .severity = finding->severity,
            .title = finding->title,
            .explanation = finding->explanation,
            .evidence = finding->evidence,
            .detectedAt = now,
        }));
    }
    return risks;
}

// Derives the state afresh from the references and risks, ignoring the stored one, so a completed
// milestone becomes active or at risk again when a must-have issue is reopened.
MilestoneState SlippageEngine::_calculateMilestoneState(const MilestoneEntity& milestone,
                                                        const QList<SlippageRiskEntity>& risks)
{
    const QList<IssueReferenceEntity> must = milestone.mustHave();
    // A reference not yet looked up has no state and so is not closed.
    const bool allClosed =
        !must.isEmpty() && std::all_of(must.cbegin(), must.cend(), [](const IssueReferenceEntity& reference) {
            return reference.state() == IssueState::closed;
        });
    // Comes before the error test: a milestone whose must-have issues are all closed is completed
    // even if its commit date has passed. An empty Must section does not count as closed,
    // otherwise all_of would make a milestone without issues completed.
    if (allClosed)
        return MilestoneState::completed;
    if (SlippageRiskListExtension::hasErrors(risks))
        return MilestoneState::atRisk;
    return MilestoneState::active;
}

QCoro::Task<> SlippageEngine::analyzeAllMilestones(QString planningRepoId)
{
    // Own references: the run goes on even if the engine itself is dropped meanwhile.
    std::shared_ptr<PlanningDataRepository> repository = repository_;
    const std::function<QString()> newId = newId_;

    const QList<MilestoneEntity> milestones = co_await repository->getMilestonesByPlanningRepo(planningRepoId);
    const QList<VelocitySnapshotEntity> snapshots = co_await repository->getVelocitySnapshots(planningRepoId);
    // The average and the instant are taken once before the loop, so all milestones of a run are
    // measured against the same velocity and time, however long the writes take.
    const double velocity = VelocitySnapshotListExtension::averageVelocity(snapshots);
    const QDateTime now = clock::now();

    for (const MilestoneEntity& milestone : milestones) {
        QList<SlippageRiskEntity> risks = _detectRisks(milestone, snapshots, velocity, now, newId);
        // Must stay ahead of the next statement, which moves `risks` away.
        const MilestoneState state = _calculateMilestoneState(milestone, risks);
        // Called for an empty list too, so the repository also hears of milestones that no longer
        // have any risk.
        co_await repository->upsertSlippageRisks(milestone.id(), std::move(risks));
        // An unchanged state needs no write of the milestone. Otherwise the upsert below passes
        // every other field back as it was read at the start of the run, the baseline included, so
        // that only the state differs.
        if (state == milestone.state())
            continue;
        co_await repository->upsertMilestone(milestone.id(), milestone.planningRepoId(), milestone.issueNumber(),
                                             milestone.title(), milestone.description(), milestone.manualStartDate(),
                                             milestone.commitDate(), milestone.targetDate(), milestone.owner(), state,
                                             milestone.parseWarnings(), milestone.initialMustCount(),
                                             milestone.initialMustPoints(), milestone.baselineCapturedAt());
    }
}

}  // namespace kestrune
