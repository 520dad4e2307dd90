// What milestones derive from their references and dates, under a fixed clock in Europe/Berlin.
#include "features/planning/domain/milestone.h"
#include "planning_fixtures.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune {
namespace {

using test::localTime;
using test::milestone;
using test::must;
using test::reference;

// Each test builds a milestone from references, a commit date, a target date and a title, as far
// as it needs them, and compares the figures derived from these with values worked out by hand.
// State, baseline and manual start are set through copyWith, which returns a changed copy. The
// clock is not handed to the milestone, yet day counts, the refinement phase and predictions
// follow the fixture's clock, so their expected values hold only for that moment.
constexpr qint64 kHour = 3'600'000;

// Each test gets a fresh fixture, so a test that moves the clock does not affect the next one.
class MilestoneTest : public ::testing::Test {
protected:
    // A Monday morning in winter time.
    test::FixedClock clock_{localTime(2024, 3, 4, 10)};
};

TEST_F(MilestoneTest, PointsAndProgressComeFromTheMustReferences)
{
    // Progress goes by points when there are any: 3 closed of 8 gives 0.375, although two of those
    // three issues are closed. When the points add up to 0 it goes by count, so one closed of four
    // gives 0.25. In the last case the closed stretch issue leaves Must progress at 0, but the
    // blocked count takes in both sections.
    const struct {
        const char* name;
        QList<IssueReferenceEntity> references;
        qint64 mustPoints, completedMustPoints, remainingMustPoints, stretchPoints, blockedCount;
        double mustProgress;
    } cases[] = {
        {"no references", {}, 0, 0, 0, 0, 0, 0.0},
        {"an unestimated closed issue does not count",
         {must(3, IssueState::closed), must(5), must(std::nullopt, IssueState::closed)},
         8,
         3,
         5,
         0,
         0,
         0.375},
        {"without points progress is by count",
         {must(std::nullopt, IssueState::closed), must(std::nullopt), must(std::nullopt), must(std::nullopt)},
         0,
         0,
         0,
         0,
         0,
         0.25},
        {"only zero estimates count like none", {must(0, IssueState::closed), must(0)}, 0, 0, 0, 0, 0, 0.5},
        {"an unknown state is not closed",
         {must(4, IssueState::closed), reference(IssueReferenceSection::must, 4, std::nullopt)},
         8,
         4,
         4,
         0,
         0,
         0.5},
        {"stretch work adds to no Must figure but is blocked all the same",
         {must(2), reference(IssueReferenceSection::stretch, 13, IssueState::closed, true),
          reference(IssueReferenceSection::must, 1, IssueState::open, true)},
         3,
         0,
         3,
         13,
         2,
         0.0},
    };
    for (const auto& c : cases) {
        const MilestoneEntity m = milestone(c.references);
        EXPECT_EQ(m.mustPoints(), c.mustPoints) << c.name;
        EXPECT_EQ(m.completedMustPoints(), c.completedMustPoints) << c.name;
        EXPECT_EQ(m.remainingMustPoints(), c.remainingMustPoints) << c.name;
        EXPECT_EQ(m.stretchPoints(), c.stretchPoints) << c.name;
        EXPECT_EQ(m.blockedCount(), c.blockedCount) << c.name;
        EXPECT_DOUBLE_EQ(m.mustProgress(), c.mustProgress) << c.name;
    }
}

TEST_F(MilestoneTest, ListFiltersKeepStoredOrder)
{
    // The four references mix section, state, blocked flag and a missing estimate, so each filter
    // picks a different pair.
    const auto a = reference(IssueReferenceSection::stretch, 1, IssueState::closed, false, 1);
    const auto b = reference(IssueReferenceSection::must, 2, IssueState::open, true, 2);
    const auto c = reference(IssueReferenceSection::must, std::nullopt, IssueState::closed, false, 3);
    const auto d = reference(IssueReferenceSection::stretch, 5, std::nullopt, true, 4);
    const QList<IssueReferenceEntity> all{a, b, c, d};
    namespace ext = IssueReferenceListExtension;
    // The expected lists stand in parentheses because the macro would otherwise split them at the
    // comma inside the braces.
    EXPECT_EQ(ext::mustHave(all), (QList<IssueReferenceEntity>{b, c}));
    EXPECT_EQ(ext::stretch(all), (QList<IssueReferenceEntity>{a, d}));
    EXPECT_EQ(ext::completed(all), (QList<IssueReferenceEntity>{a, c}));
    EXPECT_EQ(ext::blocked(all), (QList<IssueReferenceEntity>{b, d}));
    // The sums cover whatever list they are given, Must and stretch alike: 1 + 2 + 5, with the
    // missing estimate adding nothing.
    EXPECT_EQ(ext::totalPoints(all), 8);
    // Only the closed reference with 1 point adds to this; the other closed one has no estimate.
    EXPECT_EQ(ext::completedPoints(all), 1);
    // Two of four references are closed, while by points it is 1 of 8, or 0.125.
    EXPECT_DOUBLE_EQ(ext::progressByCount(all), 0.5);
    EXPECT_DOUBLE_EQ(ext::progressByPoints(all), 0.125);
    // The milestone's own getters have to give the same lists as the list functions.
    EXPECT_EQ(milestone(all).mustHave(), (QList<IssueReferenceEntity>{b, c}));
    EXPECT_EQ(milestone(all).stretch(), (QList<IssueReferenceEntity>{a, d}));
}

TEST_F(MilestoneTest, WholeDaysTruncateTowardZero)
{
    const QDateTime now = clock_.now();
    // Truncation makes the day before and the day after now both count as 0. A date 23 hours ago
    // is therefore not past due yet, while one 25 hours ago is -1 day and past due.
    const struct {
        qint64 offsetHours;
        qint64 days;
        bool pastDue;
    } cases[] = {
        {-23, 0, false}, {-25, -1, true}, {-48, -2, true},          {23, 0, false},
        {25, 1, false},  {0, 0, false},   {24 * 30 + 5, 30, false},
    };
    for (const auto& c : cases) {
        // The offset is added as elapsed milliseconds, so the 30-day case stays a multiple of 24
        // hours plus 5 although it crosses the spring change.
        const QDateTime when = now.addMSecs(c.offsetHours * kHour);
        // The same moment serves as commit and target date, so one row checks both counts.
        const MilestoneEntity m = milestone({}, when, when);
        EXPECT_EQ(m.daysUntilCommit(), c.days) << c.offsetHours;
        EXPECT_EQ(m.daysUntilTarget(), c.days) << c.offsetHours;
        EXPECT_EQ(m.isPastDue(), c.pastDue) << c.offsetHours;
    }
    const MilestoneEntity undated = milestone();
    // A missing date gives no value instead of 0, which would read as due today.
    EXPECT_EQ(undated.daysUntilCommit(), std::nullopt);
    EXPECT_EQ(undated.daysUntilTarget(), std::nullopt);
    EXPECT_FALSE(undated.isPastDue());

    // Whole days are 24 hours, not calendar days: across the spring change 2024-03-31 midnight to
    // midnight is 23 hours short of two days.
    clock_.set(localTime(2024, 3, 30));
    // From 30 March to 1 April is 47 hours here, because 31 March has only 23, and 47 / 24
    // truncates to 1.
    EXPECT_EQ(milestone({}, localTime(2024, 4, 1)).daysUntilCommit(), 1);
}

TEST_F(MilestoneTest, WeekdaysUntilCommitCountFromNow)
{
    // Now is Monday 10:00.
    EXPECT_EQ(milestone({}, localTime(2024, 3, 6)).weekdaysUntilCommit(), 2);
    // The figures fit daily steps from now that count while they lie before the commit date.
    // Monday, Tuesday and Wednesday at 10:00 all come before Wednesday 12:00, but Wednesday 10:00
    // does not come before Wednesday midnight, hence 2 above.
    EXPECT_EQ(milestone({}, localTime(2024, 3, 6, 12)).weekdaysUntilCommit(), 3);
    // A full week ahead to the minute: Monday to Friday count, the weekend is skipped, and the
    // next Monday at 10:00 is no longer before the commit date.
    EXPECT_EQ(milestone({}, localTime(2024, 3, 11, 10)).weekdaysUntilCommit(), 5);
    // A commit date already past gives 0, never a negative count, whether by an hour or by more
    // than a year.
    EXPECT_EQ(milestone({}, localTime(2024, 3, 4, 9)).weekdaysUntilCommit(), 0);
    EXPECT_EQ(milestone({}, localTime(2023, 1, 1)).weekdaysUntilCommit(), 0);
    EXPECT_EQ(milestone().weekdaysUntilCommit(), std::nullopt);
}

TEST_F(MilestoneTest, RefinementPhaseEndsOnTheCommitDay)
{
    // Without a commit date there is no day on which refinement could end.
    EXPECT_TRUE(milestone().isInRefinementPhase());
    EXPECT_TRUE(milestone({}, localTime(2024, 3, 5)).isInRefinementPhase());
    EXPECT_TRUE(milestone({}, localTime(2024, 3, 5, 0, 0, 0, 1)).isInRefinementPhase());
    EXPECT_FALSE(milestone({}, localTime(2024, 3, 4)).isInRefinementPhase());
    // Calendar days are compared, not instants: the commit moment is still almost 14 hours ahead,
    // but its day has begun and so the phase is over.
    EXPECT_FALSE(milestone({}, localTime(2024, 3, 4, 23, 59)).isInRefinementPhase());
    EXPECT_FALSE(milestone({}, localTime(2024, 3, 1)).isInRefinementPhase());
    // A UTC commit instant counts by its local calendar day: 23:30 UTC is already tomorrow here.
    EXPECT_TRUE(milestone({}, QDateTime(QDate(2024, 3, 4), QTime(23, 30), Qt::UTC)).isInRefinementPhase());
}

TEST_F(MilestoneTest, CalculatedStartStepsBackAtOneAndAHalfPointsADay)
{
    const QDateTime friday = localTime(2024, 3, 15);
    // The working days are the Must points divided by 1.5 and rounded up, stepped back from the
    // commit date. 15 points make 10 days, which is two full weeks.
    const struct {
        qint64 mustPoints;
        QDateTime start;
    } cases[] = {
        {7, localTime(2024, 3, 8)},   // 5 working days: Thursday to Monday, then the weekend skipped
        {1, localTime(2024, 3, 14)},  // 0.67 rounds up to 1
        {3, localTime(2024, 3, 13)},  // exactly 2
        {4, localTime(2024, 3, 12)},  // 2.67 rounds up to 3
        {15, localTime(2024, 3, 1)},  // exactly 10
        {0, friday},
    };
    for (const auto& c : cases) {
        QList<IssueReferenceEntity> references{must(c.mustPoints)};
        EXPECT_EQ(milestone(references, friday).calculatedStartDate(), c.start) << c.mustPoints;
    }

    // With nothing to step, a Saturday commit date is its own start.
    const QDateTime saturday = localTime(2024, 3, 16);
    // The start is not moved to a weekday: weekends are skipped only while stepping back.
    EXPECT_EQ(milestone({}, saturday).calculatedStartDate(), saturday);
    // Across the spring change a 24-hour step back from Monday midnight lands on Friday 23:00.
    EXPECT_EQ(milestone({must(1)}, localTime(2024, 4, 1)).calculatedStartDate(), localTime(2024, 3, 29, 23));
    // Without a commit date there is no point to step back from, however many points there are.
    EXPECT_EQ(milestone({must(7)}).calculatedStartDate(), std::nullopt);

    const MilestoneEntity planned = milestone({must(7)}, friday);
    // With no manual start the calculated one is used: 7 points make 5 working days back from the
    // Friday.
    EXPECT_EQ(planned.startDate(), localTime(2024, 3, 8));
    const QDateTime manual = localTime(2024, 2, 1, 9);
    // A manual start wins over the calculated one, and the next check shows that it needs no
    // commit date either.
    EXPECT_EQ(planned.copyWith({.manualStartDate = manual}).startDate(), manual);
    EXPECT_EQ(milestone().copyWith({.manualStartDate = manual}).startDate(), manual);
    EXPECT_EQ(milestone().startDate(), std::nullopt);
}

TEST_F(MilestoneTest, PredictionsWalkWorkingDaysFromNow)
{
    // 5 remaining Must points (3 done).
    const QList<IssueReferenceEntity> references{must(3, IssueState::closed), must(5)};
    const MilestoneEntity m = milestone(references, localTime(2024, 3, 6));

    // 2.5 days round up to 3 working days: Thursday, at now's time of day.
    EXPECT_EQ(m.predictedCompletionDate(2.0), localTime(2024, 3, 7, 10));
    // From Wednesday midnight to Thursday 10:00 is 34 hours, which truncates to 1 day.
    EXPECT_EQ(m.predictedSlipDays(2.0), 1);
    EXPECT_EQ(m.predictedCompletionDate(5.0), localTime(2024, 3, 5, 10));
    EXPECT_EQ(m.predictedSlipDays(5.0), 0);  // 14 hours before the commit date
    // 5 points at 0.5 a day are 10 working days, two weeks after now.
    EXPECT_EQ(m.predictedCompletionDate(0.5), localTime(2024, 3, 18, 10));
    // The slip counts calendar time, weekends included: 12 days and 10 hours, cut to 12.
    EXPECT_EQ(m.predictedSlipDays(0.5), 12);
    // An early finish gives a negative slip: Tuesday 5 March 10:00 is 14 days and 14 hours before
    // the commit date, cut toward zero to -14.
    EXPECT_EQ(milestone(references, localTime(2024, 3, 20)).predictedSlipDays(5.0), -14);

    // Zero, negative and NaN velocities give no usable number of days. 1e-300 is positive, but 5
    // points at that rate would take 5e300 days, which no date can hold.
    for (const double velocity : {0.0, -1.0, std::nan(""), 1e-300}) {
        EXPECT_EQ(m.predictedCompletionDate(velocity), std::nullopt) << velocity;
        EXPECT_EQ(m.predictedSlipDays(velocity), std::nullopt) << velocity;
    }
    // A completed milestone has nothing left to predict even with open points, while one at risk
    // is predicted as usual.
    EXPECT_EQ(m.copyWith({.state = MilestoneState::completed}).predictedCompletionDate(2.0), std::nullopt);
    EXPECT_EQ(m.copyWith({.state = MilestoneState::atRisk}).predictedCompletionDate(2.0), localTime(2024, 3, 7, 10));
    // No prediction either when the remaining points are 0, whether everything is closed or there
    // are no references at all.
    EXPECT_EQ(milestone({must(3, IssueState::closed)}).predictedCompletionDate(2.0), std::nullopt);
    EXPECT_EQ(milestone().predictedCompletionDate(2.0), std::nullopt);
    // A prediction without a commit date has no slip.
    EXPECT_EQ(milestone(references).predictedCompletionDate(2.0), localTime(2024, 3, 7, 10));
    EXPECT_EQ(milestone(references).predictedSlipDays(2.0), std::nullopt);
}

TEST_F(MilestoneTest, ScopeChangeAgainstABaselineOfTenPoints)
{
    // The rows sit on both sides of the limits. Growth of 0.4 is creep, 0.3 and 0.2 are minor
    // creep, and 0.1 is neither. The limits are not symmetric: a change of exactly 0.3 is only
    // minor creep upwards but already a reduction downwards.
    const struct {
        qint64 mustPoints;
        qint64 change, creepPoints;
        double creep, reduction;
        bool hasCreep, hasMinorCreep, hasReduction;
    } cases[] = {
        {14, 4, 4, 0.4, 0.0, true, false, false},  {13, 3, 3, 0.3, 0.0, false, true, false},
        {12, 2, 2, 0.2, 0.0, false, true, false},  {11, 1, 1, 0.1, 0.0, false, false, false},
        {10, 0, 0, 0.0, 0.0, false, false, false}, {8, -2, 0, 0.0, 0.2, false, false, false},
        {7, -3, 0, 0.0, 0.3, false, false, true},  {0, -10, 0, 0.0, 1.0, false, false, true},
    };
    for (const auto& c : cases) {
        const MilestoneEntity m =
            milestone({must(c.mustPoints)})
                .copyWith(
                    {.initialMustCount = 1, .initialMustPoints = 10, .baselineCapturedAt = localTime(2024, 3, 1)});
        EXPECT_EQ(m.scopeChangePoints(), c.change) << c.mustPoints;
        // Creep points stop at 0 when the scope shrinks; only the change itself carries the sign.
        EXPECT_EQ(m.scopeCreepPoints(), c.creepPoints) << c.mustPoints;
        EXPECT_DOUBLE_EQ(m.scopeCreepPercentage(), c.creep) << c.mustPoints;
        // The share is taken of the 10 baseline points, so dropping all of them gives 1.0.
        EXPECT_DOUBLE_EQ(m.scopeReductionPercentage(), c.reduction) << c.mustPoints;
        EXPECT_EQ(m.hasScopeCreep(), c.hasCreep) << c.mustPoints;
        EXPECT_EQ(m.hasMinorScopeCreep(), c.hasMinorCreep) << c.mustPoints;
        EXPECT_EQ(m.hasScopeReduction(), c.hasReduction) << c.mustPoints;
    }
}

TEST_F(MilestoneTest, NoBaselineMeansNoScopeChange)
{
    // Captured with 0 points, or 10 points but never captured: no baseline either way.
    const MilestoneEntity grown = milestone(test::mustReferences(9, 3));
    // A baseline needs both a capture time and at least 1 initial point. Each variant lacks one of
    // the two.
    const MilestoneEntity variants[] = {
        grown.copyWith({.initialMustCount = 2, .initialMustPoints = 0, .baselineCapturedAt = localTime(2024, 3, 1)}),
        grown.copyWith({.initialMustCount = 2, .initialMustPoints = 10}),
    };
    for (const MilestoneEntity& m : variants) {
        EXPECT_EQ(m.scopeChangePoints(), 0);
        EXPECT_EQ(m.scopeCreepPoints(), 0);
        // With no baseline nothing is divided, so the result is exactly 0.0 and can be compared as
        // such. For the first variant a division would be by zero.
        EXPECT_EQ(m.scopeCreepPercentage(), 0.0);
        EXPECT_EQ(m.scopeReductionPercentage(), 0.0);
        EXPECT_FALSE(m.hasScopeCreep());
        EXPECT_FALSE(m.hasMinorScopeCreep());
        EXPECT_FALSE(m.hasScopeReduction());
        // The initial issue count of 2 is set in both variants, yet the issue figures stay 0: they
        // depend on the same point baseline.
        EXPECT_EQ(m.scopeChangeIssueCount(), 0);
        EXPECT_EQ(m.scopeCreepIssueCount(), 0);
        EXPECT_EQ(m.scopeReductionIssueCount(), 0);
    }
}

TEST_F(MilestoneTest, IssueCountsUseThePointBaseline)
{
    // The change is the current Must count less the initial 5. Creep and reduction are its
    // positive and negative sides, so at most one of them is above 0.
    const struct {
        qint64 mustCount;
        qint64 change, creep, reduction;
    } cases[] = {{3, -2, 0, 2}, {5, 0, 0, 0}, {7, 2, 2, 0}};
    for (const auto& c : cases) {
        QList<IssueReferenceEntity> references = test::mustReferences(c.mustCount);
        // Stretch references are not Must references.
        references.append(reference(IssueReferenceSection::stretch, 8, IssueState::open, false, 99));
        const MilestoneEntity m =
            milestone(references)
                .copyWith({.initialMustCount = 5, .initialMustPoints = 5, .baselineCapturedAt = localTime(2024, 3, 1)});
        EXPECT_EQ(m.scopeChangeIssueCount(), c.change) << c.mustCount;
        EXPECT_EQ(m.scopeCreepIssueCount(), c.creep) << c.mustCount;
        EXPECT_EQ(m.scopeReductionIssueCount(), c.reduction) << c.mustCount;
    }
}

TEST_F(MilestoneTest, OddNumbersNeverFail)
{
    // Two of these added together already overflow qint64, which is undefined behavior in C++ for
    // a signed type, so the sums have to be capped.
    const qint64 most = std::numeric_limits<qint64>::max();
    const MilestoneEntity huge =
        milestone({must(most), must(most), must(most, IssueState::closed)}, localTime(2024, 3, 15))
            .copyWith({.initialMustPoints = std::numeric_limits<qint64>::min() + 1,
                       .baselineCapturedAt = localTime(2024, 3, 1)});
    EXPECT_EQ(huge.mustPoints(), most);  // held at the limit
    // Both the total and the completed points stand at the limit, so their difference is 0
    // although two references are still open.
    EXPECT_EQ(huge.remainingMustPoints(), 0);
    EXPECT_EQ(huge.scopeChangePoints(), 0);               // no baseline: initial points below 1
    EXPECT_EQ(huge.calculatedStartDate(), std::nullopt);  // further back than a date-time reaches

    const MilestoneEntity negative = milestone({must(-5)}, localTime(2024, 3, 15));
    // Negative points ask for no steps back, so the start is the commit date itself, as with 0
    // points.
    EXPECT_EQ(negative.calculatedStartDate(), localTime(2024, 3, 15));
    // The remaining points are -5, and below 1 there is nothing to predict.
    EXPECT_EQ(negative.predictedCompletionDate(1.0), std::nullopt);
}

TEST_F(MilestoneTest, PriorityOrder)
{
    const MilestoneEntity a = milestone({}, localTime(2024, 3, 20), std::nullopt, QStringLiteral("A"));
    const MilestoneEntity b = milestone({}, std::nullopt, localTime(2024, 3, 10), QStringLiteral("B"));
    // The far target date in December shows that a commit date, once set, decides before the
    // target date does.
    const MilestoneEntity c = milestone({}, localTime(2024, 3, 18), localTime(2024, 12, 1), QStringLiteral("C"));
    const MilestoneEntity d = milestone({}, std::nullopt, std::nullopt, QStringLiteral("beta"));
    const MilestoneEntity e = milestone({}, std::nullopt, std::nullopt, QStringLiteral("Alpha"));
    const MilestoneEntity f = milestone({}, std::nullopt, localTime(2024, 1, 5), QStringLiteral("F"));
    const QList<MilestoneEntity> input{a, b, c, d, e, f};
    // Milestones with a commit date come first, by that date: 18 March, then 20 March. Those with
    // only a target date follow, 5 January before 10 March, although both lie before the commit
    // dates. Milestones without dates come last, ordered by title.
    const QList<MilestoneEntity> expected{c, a, f, b, e, d};
    EXPECT_EQ(MilestoneListExtension::sortedByPriority(input), expected);
    EXPECT_EQ(input, (QList<MilestoneEntity>{a, b, c, d, e, f}));  // the input is not changed

    // Titles compare by UTF-16 code units: capitals before small letters, and a character outside
    // the basic plane (a surrogate pair from 0xD800) before a full-width letter (0xFF5A).
    const MilestoneEntity emoji = milestone({}, std::nullopt, std::nullopt, QString::fromUtf8("\U0001F680 launch"));
    const MilestoneEntity wide = milestone({}, std::nullopt, std::nullopt, QString::fromUtf8("\uFF5A"));
    const MilestoneEntity zulu = milestone({}, std::nullopt, std::nullopt, QStringLiteral("Zulu"));
    const MilestoneEntity alpha = milestone({}, std::nullopt, std::nullopt, QStringLiteral("alpha"));
    // By whole code points the last two would change places, because 0xFF5A is smaller than
    // 0x1F680. The emoji's first code unit is 0xD83D, which is smaller than 0xFF5A.
    EXPECT_EQ(MilestoneListExtension::sortedByPriority({wide, emoji, alpha, zulu}),
              (QList<MilestoneEntity>{zulu, alpha, emoji, wide}));
}

TEST_F(MilestoneTest, EqualCommitInstantsCompareEqual)
{
    // Same instant, one written in UTC: the target dates are not consulted, so no order is forced
    // and (our sort being stable) the input order stands either way round.
    const MilestoneEntity late = milestone({}, localTime(2024, 3, 20, 1), localTime(2024, 6, 1), QStringLiteral("X"));
    const MilestoneEntity early =
        milestone({}, QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::UTC), localTime(2024, 4, 1), QStringLiteral("Y"));
    // Both input orders are checked because one alone could not tell a tie from an order: sorting
    // by target date or by title would leave one of the two lists unchanged and turn the other
    // round.
    EXPECT_EQ(MilestoneListExtension::sortedByPriority({late, early}), (QList<MilestoneEntity>{late, early}));
    EXPECT_EQ(MilestoneListExtension::sortedByPriority({early, late}), (QList<MilestoneEntity>{early, late}));
}

}  // namespace
}  // namespace kestrune
