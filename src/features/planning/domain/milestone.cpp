/*
 * Derives a milestone's points, deadlines, scope change and predictions from its stored fields and
 * issue references. Point figures start from the Must or stretch filter and are computed anew on
 * each call. Scope figures all pass through the baseline test, and predictions turn remaining Must
 * points into weekdays counted from the clock. Dates that cannot be worked out come back as
 * absent, so callers have to handle the empty case.
 */
#include "features/planning/domain/milestone.h"

#include "features/planning/domain/planning_numbers.h"
#include "features/planning/domain/velocity.h"
#include "features/planning/domain/working_days.h"
#include "platform/base/clock.h"

#include <algorithm>

namespace kestrune {
namespace {

using planning_numbers::saturatingSubtract;

std::optional<qint64> daysFromNow(const std::optional<QDateTime>& date)
{
    if (!date)
        return std::nullopt;
    return working_days::wholeDaysBetween(clock::now(), *date);
}

// Working days that `points` need at the fixed pace of 1.5 points a day: the smallest whole number
// not below points / 1.5, worked out as ceil(2 * points / 3) in integers so that it is exact.
qint64 weekdaysAtFixedPace(qint64 points)
{
    if (points <= 0)
        return 0;
    // Dividing first keeps 2 * points from overflowing. For 10 points, thirds is 3 and rest is 1,
    // giving 3 + 3 + 1 = 7 days, the same as 6.67 rounded up.
    const qint64 thirds = points / 3;
    const qint64 rest = points % 3;  // 2 * rest / 3 rounds up to rest for rest 1 and 2
    return planning_numbers::saturatingAdd(planning_numbers::saturatingAdd(thirds, thirds), rest);
}

// Turns an invalid QDateTime, as date arithmetic can produce, into an absent one, so callers have
// one case to test.
std::optional<QDateTime> validOrAbsent(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace

QDateTime MilestoneEntity::_addWeekdays(const QDateTime& date, qint64 n)
{
    return working_days::addWeekdays(date, n);
}

QDateTime MilestoneEntity::_subtractWeekdays(const QDateTime& date, qint64 n)
{
    return working_days::subtractWeekdays(date, n);
}

QList<IssueReferenceEntity> MilestoneEntity::mustHave() const
{
    return IssueReferenceListExtension::mustHave(issueReferences());
}

QList<IssueReferenceEntity> MilestoneEntity::stretch() const
{
    return IssueReferenceListExtension::stretch(issueReferences());
}

qint64 MilestoneEntity::mustPoints() const
{
    return IssueReferenceListExtension::totalPoints(mustHave());
}

qint64 MilestoneEntity::completedMustPoints() const
{
    return IssueReferenceListExtension::completedPoints(mustHave());
}

qint64 MilestoneEntity::remainingMustPoints() const
{
    return saturatingSubtract(mustPoints(), completedMustPoints());
}

qint64 MilestoneEntity::stretchPoints() const
{
    return IssueReferenceListExtension::totalPoints(stretch());
}

// Falls back to the share of closed Must issues when their points add up to 0.
double MilestoneEntity::mustProgress() const
{
    return IssueReferenceListExtension::progressByPoints(mustHave());
}

qint64 MilestoneEntity::blockedCount() const
{
    return IssueReferenceListExtension::blocked(issueReferences()).size();
}

std::optional<qint64> MilestoneEntity::daysUntilCommit() const
{
    return daysFromNow(commitDate());
}

std::optional<qint64> MilestoneEntity::daysUntilTarget() const
{
    return daysFromNow(targetDate());
}

std::optional<qint64> MilestoneEntity::weekdaysUntilCommit() const
{
    if (!commitDate())
        return std::nullopt;
    // Read once, so the comparison and the count use the same instant.
    const QDateTime now = clock::now();
    if (*commitDate() < now)
        return 0;
    return VelocitySnapshotEntity::countWeekdays(now, *commitDate());
}

// False without a commit date. The test uses whole days rather than instants, so the rounding in
// wholeDaysBetween decides when a date just missed begins to count.
bool MilestoneEntity::isPastDue() const
{
    const std::optional<qint64> days = daysUntilCommit();
    return days && *days < 0;
}

bool MilestoneEntity::isInRefinementPhase() const
{
    if (!commitDate())
        return true;
    // Compares calendar days, so the phase ends when the commit day begins, whatever the hour. The
    // conversion to local time matters because a UTC instant can fall on another day.
    return clock::now().date() < commitDate()->toLocalTime().date();
}

// Besides a capture time this demands at least one initial point, which keeps the divisor in both
// percentages from being zero.
bool MilestoneEntity::_hasBaseline() const
{
    return baselineCapturedAt().has_value() && initialMustPoints() >= 1;
}

// Positive for growth and negative for reduction. A baseline of 20 and 27 points now give 7, hence
// a creep of 0.35; 15 points now give -5, hence a reduction of 0.25.
qint64 MilestoneEntity::scopeChangePoints() const
{
    return _hasBaseline() ? saturatingSubtract(mustPoints(), initialMustPoints()) : 0;
}

qint64 MilestoneEntity::scopeCreepPoints() const
{
    return std::max<qint64>(scopeChangePoints(), 0);
}

double MilestoneEntity::scopeCreepPercentage() const
{
    const qint64 change = scopeChangePoints();
    if (!_hasBaseline() || change <= 0)
        return 0.0;
    return static_cast<double>(change) / static_cast<double>(initialMustPoints());
}

double MilestoneEntity::scopeReductionPercentage() const
{
    const qint64 change = scopeChangePoints();
    if (!_hasBaseline() || change >= 0)
        return 0.0;
    return -static_cast<double>(change) / static_cast<double>(initialMustPoints());
}

bool MilestoneEntity::hasScopeCreep() const
{
    return _hasBaseline() && scopeCreepPercentage() > 0.3;
}

// Covers the band above 0.1 up to and including 0.3, so it cannot hold together with
// hasScopeCreep. From 20 points, 24 is minor creep and 27 is not.
bool MilestoneEntity::hasMinorScopeCreep() const
{
    const double creep = scopeCreepPercentage();
    return _hasBaseline() && creep > 0.1 && creep <= 0.3;
}

bool MilestoneEntity::hasScopeReduction() const
{
    return _hasBaseline() && scopeReductionPercentage() > 0.2;
}

// Needs the same baseline as the points, so a milestone captured with issues but no points reports
// no change here.
qint64 MilestoneEntity::scopeChangeIssueCount() const
{
    return _hasBaseline() ? saturatingSubtract(mustHave().size(), initialMustCount()) : 0;
}

qint64 MilestoneEntity::scopeCreepIssueCount() const
{
    return std::max<qint64>(scopeChangeIssueCount(), 0);
}

qint64 MilestoneEntity::scopeReductionIssueCount() const
{
    // Never the lowest qint64: the count of Must references is not negative.
    const qint64 change = scopeChangeIssueCount();
    return change < 0 ? -change : 0;
}

std::optional<QDateTime> MilestoneEntity::predictedCompletionDate(double velocity) const
{
    // Also rules out NaN.
    if (!(velocity > 0.0))
        return std::nullopt;
    // Closed Must issues no longer count. With nothing left, or the milestone completed, there is
    // nothing to predict.
    const qint64 remaining = remainingMustPoints();
    if (remaining <= 0 || state() == MilestoneState::completed)
        return std::nullopt;
    // A velocity so small that the days do not fit a whole number gives no prediction.
    const std::optional<qint64> days = planning_numbers::ceilToWhole(static_cast<double>(remaining) / velocity);
    if (!days)
        return std::nullopt;
    // Days are rounded up before they are added: 10 points at a velocity of 4 take 2.5, hence 3
    // weekdays from now.
    return validOrAbsent(_addWeekdays(clock::now(), *days));
}

// Counts from the commit date to the prediction, so a positive result is lateness and a negative
// one is time to spare. Absent whenever either date is.
std::optional<qint64> MilestoneEntity::predictedSlipDays(double velocity) const
{
    if (!commitDate())
        return std::nullopt;
    const std::optional<QDateTime> predicted = predictedCompletionDate(velocity);
    if (!predicted)
        return std::nullopt;
    return working_days::wholeDaysBetween(*commitDate(), *predicted);
}

std::optional<QDateTime> MilestoneEntity::calculatedStartDate() const
{
    if (!commitDate())
        return std::nullopt;
    // Uses all Must points, closed ones included, so closing issues does not shift the start. With
    // 12 points it lies 8 weekdays before the commit date.
    return validOrAbsent(_subtractWeekdays(*commitDate(), weekdaysAtFixedPace(mustPoints())));
}

std::optional<QDateTime> MilestoneEntity::startDate() const
{
    // A start date set by hand wins, even when there is no commit date to calculate from.
    if (manualStartDate())
        return manualStartDate();
    return calculatedStartDate();
}

namespace MilestoneListExtension {

QList<MilestoneEntity> sortedByPriority(const QList<MilestoneEntity>& milestones)
{
    // A strict weak order: milestones with a commit date by that date, then those with only a
    // target date by that, then the rest by title. Equal dates compare equal.
    const auto before = [](const MilestoneEntity& a, const MilestoneEntity& b) {
        // One commit date is enough to decide here, so a milestone with a late commit date still
        // precedes one with only an early target date. Mixing the two kinds of date in one
        // comparison would break the ordering that the sort relies on.
        if (a.commitDate() || b.commitDate()) {
            if (a.commitDate() && b.commitDate())
                return *a.commitDate() < *b.commitDate();
            return a.commitDate().has_value();
        }
        if (a.targetDate() || b.targetDate()) {
            if (a.targetDate() && b.targetDate())
                return *a.targetDate() < *b.targetDate();
            return a.targetDate().has_value();
        }
        // QString orders by UTF-16 code units, case-sensitively.
        return a.title() < b.title();
    };
    QList<MilestoneEntity> sorted = milestones;
    // Stable, so milestones that compare equal keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(), before);
    return sorted;
}

}  // namespace MilestoneListExtension

}  // namespace kestrune
