// The tile's texts and alerts: the date line by days to the commit date, the ring's percentage,
// the banners, the progress line and the scope badges. The clock is fixed.
#include "features/planning/presentation/widgets/milestone_progress_tile_view_model.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

using test::kDayMs;
using test::localTime;
using test::milestoneOf;
using test::mustIssue;
using test::riskOf;

// Checks the strings, colour names and alerts behind the tile without loading QML. Tables of cases
// feed milestones to the free functions in milestone_tile and to the view model, and compare plain
// text and palette names. The functions take no time argument, so the fixture's fixed clock
// decides what counts as today, and dates are given as offsets from it in milliseconds. Values on
// either side of a limit are paired to pin down where one text or colour gives way to the next.
constexpr qint64 kHourMs = 3'600'000;

class MilestoneTileTexts : public ::testing::Test {
protected:
    // A Monday morning.
    test::FixedClock clock_{localTime(2026, 3, 2, 10)};

    // An active milestone whose commit date lies ms after the fixed time, or before it when ms is
    // negative. Nothing else varies, so a difference in the date line comes from the date.
    MilestoneEntity dueIn(qint64 ms) const
    {
        return milestoneOf("m1", "M", MilestoneState::active, clock_.now().addMSecs(ms));
    }
};

TEST_F(MilestoneTileTexts, AMilestoneWithoutATitleGoesByItsIssueNumber)
{
    // A line break inside a title becomes a space, as the tile shows the title on one line.
    const MilestoneEntity named = test::milestoneWith({.issueNumber = 12, .title = "Beta\nlaunch"});
    EXPECT_EQ(milestone_tile::shownTitle(named), "Beta launch");
    // A null title and one of nothing but white space both count as no title, and the issue number
    // takes over.
    for (const QString& blank : {QString(), QString(" \t\n")}) {
        const MilestoneEntity untitled = test::milestoneWith({.issueNumber = 12, .title = blank});
        EXPECT_EQ(milestone_tile::shownTitle(untitled), "#12");
        // The tile takes it from there, as the detail screen's header and the push dialog do.
        const MilestoneProgressTileViewModel tile(untitled, nullptr, {});
        EXPECT_EQ(tile.title(), "#12");
    }
}

TEST_F(MilestoneTileTexts, DateLineByDaysToTheCommitDate)
{
    // Days are whole spans of 24 hours cut toward zero, not calendar days: one millisecond under a
    // day ahead falls on Tuesday and still reads "Due today", and three days and an hour past
    // reads 3. Today and past are in the error colour, 1 to 7 days in caution, and from 8 on the
    // line is neutral.
    const struct {
        const char* name;
        qint64 offsetMs;
        const char* text;
        const char* color;
    } cases[] = {
        {"ten hours ahead", 10 * kHourMs, "Due today", "error"},
        {"ten hours past", -10 * kHourMs, "Due today", "error"},
        {"just under a day ahead", kDayMs - 1, "Due today", "error"},
        {"one day ahead", kDayMs, "1 days left", "caution"},
        {"seven days and an hour", 7 * kDayMs + kHourMs, "7 days left", "caution"},
        {"eight days and an hour", 8 * kDayMs + kHourMs, "8 days left", "onSurfaceVariant"},
        {"three days past", -3 * kDayMs - kHourMs, "3 days past due", "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const milestone_tile::DateInfo info = milestone_tile::dateInfo(dueIn(c.offsetMs));
        EXPECT_EQ(info.text, c.text);
        EXPECT_EQ(info.color, c.color);
    }
}

TEST_F(MilestoneTileTexts, DateLineWithoutACommitDate)
{
    // Without a commit date the target date is used, but only while it lies ahead: 12 days and an
    // hour gives "Target: 12 days", and two days back falls through to the refinement text.
    MilestoneEntity undated = milestoneOf("m1", "M");
    EXPECT_EQ(milestone_tile::dateInfo(undated).text, "Refinement phase");
    EXPECT_EQ(milestone_tile::dateInfo(undated).commitDate, "");
    EXPECT_EQ(
        milestone_tile::dateInfo(undated.copyWith({.targetDate = clock_.now().addMSecs(12 * kDayMs + kHourMs)})).text,
        "Target: 12 days");
    EXPECT_EQ(milestone_tile::dateInfo(undated.copyWith({.targetDate = clock_.now().addMSecs(-2 * kDayMs)})).text,
              "Refinement phase");
    EXPECT_EQ(milestone_tile::dateInfo(undated).color, "onSurfaceVariant");
    // Five days after 2 March, written month first and without leading zeros.
    EXPECT_EQ(milestone_tile::dateInfo(dueIn(5 * kDayMs)).commitDate, "3/7/2026");
}

TEST_F(MilestoneTileTexts, RingPercentIsTruncated)
{
    // 0.999 must not be rounded up to a finished ring. 0.29 is the opposite trap: times 100 it
    // comes to just under 29 in binary floating point, so a bare truncation would show 28%.
    // Not-a-number reads as 0%.
    const struct {
        double progress;
        const char* label;
    } cases[] = {
        {0.999, "99%"}, {1.0, "100%"}, {0.0, "0%"}, {0.29, "29%"}, {std::numeric_limits<double>::quiet_NaN(), "0%"}};
    for (const auto& c : cases)
        EXPECT_EQ(milestone_tile::ringLabel(c.progress), c.label) << c.progress;
    // The ring's colour follows the milestone's state and takes no account of the progress.
    EXPECT_EQ(milestone_tile::ringColor(MilestoneState::active), "primary");
    EXPECT_EQ(milestone_tile::ringColor(MilestoneState::completed), "positive");
    EXPECT_EQ(milestone_tile::ringColor(MilestoneState::atRisk), "error");
}

TEST_F(MilestoneTileTexts, AlertsAndBanners)
{
    using S = SlippageRiskSeverity;
    using A = MilestoneProgressTileViewModel::Alert;
    // The extra hour keeps the span clearly over five full days, so the banner counts 5.
    const QDateTime fivePast = clock_.now().addMSecs(-5 * kDayMs - kHourMs);
    // An error risk is critical even on a completed milestone and wins over a warning listed
    // before it. A warning alone counts while the milestone is active but not once it is
    // completed, and info raises nothing. At risk is critical by itself: its banner is the
    // warning's text if there is one, the days past the commit date when there are no risks, or
    // else plain "At risk".
    const struct {
        const char* name;
        MilestoneEntity milestone;
        MilestoneProgressTileViewModel::Alert alert;
        const char* banner;
    } cases[] = {
        {"completed with an error risk",
         milestoneOf("m1", "M", MilestoneState::completed, {}, {},
                     {riskOf(S::warning, "Slow"), riskOf(S::error, "Late")}),
         A::Critical, "Late"},
        {"completed with only a warning",
         milestoneOf("m1", "M", MilestoneState::completed, {}, {}, {riskOf(S::warning, "Slow")}), A::None, ""},
        {"active with a warning",
         milestoneOf("m1", "M", MilestoneState::active, {}, {}, {riskOf(S::info, "Note"), riskOf(S::warning, "Slow")}),
         A::Warning, "Slow"},
        {"at risk without risks", milestoneOf("m1", "M", MilestoneState::atRisk), A::Critical, "At risk"},
        {"at risk, commit date five days back", milestoneOf("m1", "M", MilestoneState::atRisk, fivePast), A::Critical,
         "5 days past commit date"},
        {"at risk with a warning", milestoneOf("m1", "M", MilestoneState::atRisk, {}, {}, {riskOf(S::warning, "Slow")}),
         A::Critical, "Slow"},
        {"active with only info", milestoneOf("m1", "M", MilestoneState::active, {}, {}, {riskOf(S::info, "Note")}),
         A::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MilestoneProgressTileViewModel vm(c.milestone, nullptr, {});
        EXPECT_EQ(vm.alert(), c.alert);
        EXPECT_EQ(vm.bannerText(), c.banner);
    }
}

TEST_F(MilestoneTileTexts, ProgressLine)
{
    // With no Must issues there is nothing to divide by: the count reads 0/0, the points text is
    // left empty and the ring stays at 0%.
    const MilestoneEntity none = milestoneOf("m1", "M");
    EXPECT_EQ(milestone_tile::mustText(none), "Must: 0/0");
    EXPECT_EQ(milestone_tile::pointsText(none), "");
    EXPECT_EQ(milestone_tile::ringLabel(none.mustProgress()), "0%");

    const MilestoneEntity some = milestoneOf("m1", "M", MilestoneState::active, {},
                                             {mustIssue(8, IssueState::closed, 1), mustIssue(5, IssueState::closed, 2),
                                              mustIssue(8, IssueState::open, 3, true)});
    // This line counts issues, two of three closed, while the next one adds up their points: 8 + 5
    // closed out of 21.
    EXPECT_EQ(milestone_tile::mustText(some), "Must: 2/3");
    EXPECT_EQ(milestone_tile::pointsText(some), "13/21 pts");
    EXPECT_EQ(MilestoneProgressTileViewModel(some, nullptr, {}).blockedCount(), 1);
}

// The tile's name to a screen reader: title, state, the ring's figure and the date line.
TEST_F(MilestoneTileTexts, SummaryNamesWhatTheTileShows)
{
    // Eight of 21 points is 38.1 percent, which the summary gives as 38, cut like the ring's
    // label.
    const QList<IssueReferenceEntity> oneOfTwoDone{mustIssue(8, IssueState::closed, 1),
                                                   mustIssue(13, IssueState::open, 2)};
    const struct {
        const char* name;
        MilestoneEntity milestone;
        const char* summary;
    } cases[] = {
        {"at risk, three days left",
         milestoneOf("m1", "Payments hardening", MilestoneState::atRisk, clock_.now().addMSecs(3 * kDayMs + kHourMs),
                     oneOfTwoDone),
         "Payments hardening, at risk, 38 % complete, 3 days left"},
        {"active in refinement", milestoneOf("m2", "Search", MilestoneState::active),
         "Search, active, 0 % complete, Refinement phase"},
        {"completed", milestoneOf("m3", "Launch", MilestoneState::completed, {}, {mustIssue(5, IssueState::closed)}),
         "Launch, completed, 100 % complete, Refinement phase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MilestoneProgressTileViewModel(c.milestone, nullptr, {}).summary(), c.summary);
    }
}

TEST_F(MilestoneTileTexts, ScopeBadgesByChangeAgainstTheBaseline)
{
    // The creep badge is absent at +10% and present at +20%; it stays mild up to and including
    // +30% and turns to caution at +31%. In the other direction, -20% shows nothing and -25% shows
    // the reduction.
    const struct {
        qint64 points;  // against a baseline of 100
        bool creep;
        const char* creepText;
        const char* palette;
        bool reduction;
        const char* reductionText;
    } cases[] = {
        {130, true, "+30%", "mildCaution", false, ""},
        {131, true, "+31%", "caution", false, ""},
        {120, true, "+20%", "mildCaution", false, ""},
        {110, false, "", "", false, ""},
        {80, false, "", "", false, ""},
        {75, false, "", "", true, "-25%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // One Must issue carries the whole current scope, so c.points is the current total. The
        // baseline points are set together with the time they were captured.
        const MilestoneEntity m =
            milestoneOf("m1", "M", MilestoneState::active, {}, {mustIssue(c.points)})
                .copyWith({.initialMustPoints = 100, .baselineCapturedAt = localTime(2026, 2, 1)});
        const milestone_tile::ScopeBadge creep = milestone_tile::creepBadge(m);
        const milestone_tile::ScopeBadge reduction = milestone_tile::reductionBadge(m);
        // Both badges are checked in every case, so a creep that also showed a reduction would
        // fail.
        EXPECT_EQ(creep.shown, c.creep);
        EXPECT_EQ(creep.text, c.creepText);
        EXPECT_EQ(creep.palette, c.palette);
        EXPECT_EQ(reduction.shown, c.reduction);
        EXPECT_EQ(reduction.text, c.reductionText);
    }
    // Each badge palette's text and fill roles; a name that is no badge palette reads as caution.
    const std::pair<const char*, std::pair<const char*, const char*>> palettes[] = {
        {"caution", {"cautionText", "cautionBadge"}},
        {"mildCaution", {"mildCautionText", "mildCautionBadge"}},
        {"info", {"infoText", "infoBadge"}},
        {"positive", {"cautionText", "cautionBadge"}},
    };
    // "positive" is a name the ring uses for a completed milestone but no badge palette, so it
    // takes the caution roles.
    for (const auto& [palette, roles] : palettes) {
        SCOPED_TRACE(palette);
        EXPECT_EQ(milestone_tile::badgeForeground(palette), roles.first);
        EXPECT_EQ(milestone_tile::badgeBackground(palette), roles.second);
    }
}

}  // namespace
}  // namespace kestrune
