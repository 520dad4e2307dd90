/*
 * Checks the pure functions that turn milestone values into the texts, colour names and links of
 * the detail page. No container, database or screen is involved: each test feeds values in and
 * compares the result. Most tests are tables whose rows sit on both sides of a threshold, so a
 * limit moved by one fails a row. Colours are compared as role names, not as colour values.
 */
#include "features/planning/presentation/detail/milestone_detail_texts.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

using namespace milestone_detail;

// Days past are shown without their sign, so -3 reads "(3d)" and only the error colour tells it
// from three days ahead. 0 to 7 days are caution, 8 and more neutral, and no date gives an empty
// text.
TEST(DetailDayCount, ByTheSignAndSizeOfTheDays)
{
    struct Case {
        std::optional<qint64> days;
        const char* text;
        const char* color;
    } const cases[] = {
        {std::nullopt, "", "onSurfaceVariant"},
        {-3, "(3d)", "error"},
        {0, "(today)", "caution"},
        {1, "(1d)", "caution"},
        {7, "(7d)", "caution"},
        {8, "(8d)", "onSurfaceVariant"},
    };
    for (const Case& c : cases) {
        const DayCount count = dayCount(c.days);
        // The streamed value only labels a failure; -999 stands for the row without days, as no
        // other row uses it.
        EXPECT_EQ(count.text, c.text) << c.days.value_or(-999);
        EXPECT_EQ(count.color, c.color) << c.days.value_or(-999);
    }
}

// The day counts come from whole 24-hour days to the commit date, truncated toward zero.
TEST(DetailDayCount, FromTheCommitDateAtTheFixedNow)
{
    // daysUntilCommit() is given no time, so the fixed clock has to live for as long as the cases
    // run.
    FixedClock clock(localTime(2024, 5, 6, 9, 30));
    struct Case {
        qint64 offsetSecs;
        const char* text;
        const char* color;
    } const cases[] = {
        {-3 * 86'400, "(3d)", "error"},
        {30 * 3600, "(1d)", "caution"},
        {20 * 3600, "(today)", "caution"},
        {-20 * 3600, "(today)", "caution"},
    };
    for (const Case& c : cases) {
        // 30 hours are 1.25 days and give 1. Both 20 hours ahead and 20 hours ago are 0.83 of a
        // day and give 0, so a commit date that passed less than a day ago still reads "(today)"
        // and is not yet an error.
        const MilestoneEntity m = milestoneOf("m1", "M", MilestoneState::active, clock.now().addSecs(c.offsetSecs));
        const DayCount count = dayCount(m.daysUntilCommit());
        EXPECT_EQ(count.text, c.text) << c.offsetSecs;
        EXPECT_EQ(count.color, c.color) << c.offsetSecs;
    }
}

TEST(DetailPredictedRow, OnlyWithADelayAndColouredByIt)
{
    const QDateTime when = localTime(2026, 3, 7, 12);
    // Four ways to get no row: no delay, a finish ahead of the commit date, no predicted date and
    // an unknown delay.
    EXPECT_FALSE(predictedRow(when, 0).shown);
    EXPECT_FALSE(predictedRow(when, -2).shown);
    EXPECT_FALSE(predictedRow(std::nullopt, 5).shown);
    EXPECT_FALSE(predictedRow(when, std::nullopt).shown);
    struct Case {
        qint64 delay;
        const char* color;
    } const cases[] = {{1, "mildCaution"}, {7, "mildCaution"}, {8, "caution"}, {14, "caution"}, {15, "error"}};
    // A delay of 1 to 7 days is mild, 8 to 14 is caution and from 15 it is an error; the cases are
    // the ends of these ranges.
    for (const Case& c : cases) {
        const PredictedRow row = predictedRow(when, c.delay);
        ASSERT_TRUE(row.shown);
        EXPECT_EQ(row.color, c.color) << c.delay;
        EXPECT_EQ(row.badge, QStringLiteral("+%1 d").arg(c.delay));
        EXPECT_EQ(row.dateText, "3/7/2026");
    }
}

// A milestone whose baseline was 10 Must points over `baselineCount` issues, now holding `points`
// over `issues` Must issues.
MilestoneEntity withScope(qint64 points, qint64 issues = 1, qint64 baselineCount = 1)
{
    QList<IssueReferenceEntity> references;
    // The first issue carries all the points and the others 0, so the sum stays `points` whatever
    // the count. With 0 issues the points would be lost. Numbers start at 1 and are distinct.
    for (qint64 i = 0; i < issues; ++i)
        references << mustIssue(i == 0 ? points : 0, IssueState::open, i + 1);
    return milestoneOf("m1", "M", MilestoneState::active, std::nullopt, references)
        .copyWith(
            {.initialMustCount = baselineCount, .initialMustPoints = 10, .baselineCapturedAt = localTime(2024, 1, 1)});
}

// The percentage is the change against the baseline points: 13 against 10 is +30%, 7 against 10 is
// -30%. The two limits differ: creep shows from 30 % on, a reduction only above 20 %.
TEST(DetailScopeChips, CreepAndReductionThresholds)
{
    struct Case {
        qint64 points;
        bool creep;
        const char* creepLabel;
        const char* creepPalette;
        bool reduction;
        const char* reductionLabel;
    } const cases[] = {
        {11, false, "", "", false, ""},                // 10 %: no chip
        {13, true, "+30%", "mildCaution", false, ""},  // exactly 30 %: mild caution
        {14, true, "+40%", "caution", false, ""},      // above 30 %: caution
        {8, false, "", "", false, ""},                 // a reduction of exactly 20 %: no chip
        {7, false, "", "", true, "-30%"},
    };
    for (const Case& c : cases) {
        const MilestoneEntity m = withScope(c.points);
        const Chip creep = scopeCreepChip(m);
        EXPECT_EQ(creep.shown, c.creep) << c.points;
        EXPECT_EQ(creep.label, c.creepLabel) << c.points;
        EXPECT_EQ(creep.palette, c.creepPalette) << c.points;
        const Chip reduction = scopeReductionChip(m);
        EXPECT_EQ(reduction.shown, c.reduction) << c.points;
        EXPECT_EQ(reduction.label, c.reductionLabel) << c.points;
    }
    // 31 %: over 100 baseline points, 131 now.
    const MilestoneEntity m31 = withScope(131).copyWith({.initialMustPoints = 100});
    // With 100 baseline points a single percent can be tested. The change to full caution comes
    // right after 30 %, which the step from 13 to 14 points, 30 % to 40 %, cannot show.
    EXPECT_EQ(scopeCreepChip(m31).palette, "caution");
    EXPECT_EQ(scopeCreepChip(m31).label, "+31%");
}

TEST(DetailScopeChips, TooltipsCountIssuesAgainstTheBaseline)
{
    // The points decide whether there is a chip, the issue counts only its tooltip: 3 issues now
    // less 1 at the baseline are 2 added.
    EXPECT_EQ(scopeCreepChip(withScope(14, 3, 1)).tooltip, "+2 issues added since baseline (1 original)");
    // Points grew while issues were removed: the added count does not go below 0.
    EXPECT_EQ(scopeCreepChip(withScope(14, 1, 3)).tooltip, "+0 issues added since baseline (3 original)");
    // 5 of 10 points is a reduction of 50 %, enough for the chip; 4 issues at the baseline less 2
    // now are 2 removed.
    EXPECT_EQ(scopeReductionChip(withScope(5, 2, 4)).tooltip, "2 issues removed since baseline (4 original)");
}

TEST(DetailChips, StatesAndTheirColourFamilies)
{
    EXPECT_EQ(stateChip(MilestoneState::active).label, "Active");
    EXPECT_EQ(stateChip(MilestoneState::active).palette, "info");
    EXPECT_EQ(stateChip(MilestoneState::completed).label, "Completed");
    EXPECT_EQ(stateChip(MilestoneState::completed).palette, "positive");
    EXPECT_EQ(stateChip(MilestoneState::atRisk).label, "At Risk");
    EXPECT_EQ(stateChip(MilestoneState::atRisk).palette, "caution");
    // Each family's text and fill roles; a name that is no family reads as info.
    const std::pair<const char*, std::pair<const char*, const char*>> families[] = {
        {"info", {"infoText", "infoChip"}},          {"positive", {"positiveText", "positiveChip"}},
        {"caution", {"cautionText", "cautionChip"}}, {"mildCaution", {"mildCautionText", "mildCautionChip"}},
        {"purple", {"infoText", "infoChip"}},        {"", {"infoText", "infoChip"}},
    };
    for (const auto& [palette, roles] : families) {
        SCOPED_TRACE(palette);
        EXPECT_EQ(chipForeground(palette), roles.first);
        EXPECT_EQ(chipBackground(palette), roles.second);
    }
}

TEST(DetailTexts, CountsAndHeadings)
{
    EXPECT_EQ(closedOfTotal({}), "0/0");
    // Issues are counted, not points: the closed one without points counts like the others, which
    // gives 2 of 3.
    EXPECT_EQ(closedOfTotal({mustIssue(1, IssueState::closed, 1), mustIssue(1, IssueState::open, 2),
                             mustIssue(std::nullopt, IssueState::closed, 3)}),
              "2/3");
    EXPECT_EQ(parseWarningsHeading(1), "1 parse warning");
    EXPECT_EQ(parseWarningsHeading(2), "2 parse warnings");
}

TEST(DetailTexts, IssuePagesAreOnGitHubWithEncodedSegments)
{
    EXPECT_EQ(issuePage("acme", "plan", 7)->toString(), "https://github.com/acme/plan/issues/7");
    // The encoded form has to be asked for, as the default one may show a space unescaped. A bare
    // "?" in the name would end the path and start a query.
    EXPECT_EQ(issuePage("a b", "p?q", 7)->toString(QUrl::FullyEncoded), "https://github.com/a%20b/p%3Fq/issues/7");
    // A ".." segment would climb out of the owner's place in the path and an empty one would leave
    // it a segment short, so neither gives a link.
    EXPECT_FALSE(issuePage("..", "plan", 7));
    EXPECT_FALSE(issuePage("acme", "", 7));
}

}  // namespace
}  // namespace kestrune::test
