// The slippage engine: every check's type, severity, texts and evidence (with the boundaries of its
// thresholds), the recommendations read back from its evidence, and the analysis of all milestones
// of a planning repository against a database on a temporary file.
#include "features/planning/data/slippage_engine.h"
#include "features/planning/data/slippage_engine_provider.h"

#include "platform/async/task.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/temp_data_folder.h"
#include "support/velocity_builders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kestrune;
using kestrune::test::localTime;
using Lines = std::vector<std::string>;

namespace kestrune {

// The engine's private steps, for the tests.
class SlippageEngineTestAccess {
public:
    // Forwards to the private static step and nothing more, so the state rules can be tested with
    // hand-made risks instead of a full detection. C++ grants such access only to a friend, and a
    // friend is matched by name and namespace; that is why this class sits in kestrune and not in
    // the anonymous namespace.
    static MilestoneState calculateMilestoneState(const MilestoneEntity& milestone,
                                                  const QList<SlippageRiskEntity>& risks)
    {
        return SlippageEngine::_calculateMilestoneState(milestone, risks);
    }
};

}  // namespace kestrune

namespace {

constexpr IssueReferenceSection kMust = IssueReferenceSection::must;
constexpr IssueReferenceSection kStretch = IssueReferenceSection::stretch;

// Monday 4 March 2024, 10:00 in the test zone, four weeks before the clock change.
const QDateTime kMonday = localTime(2024, 3, 4, 10);

// Builds one reference whose id follows from its number. Passing std::nullopt as state also drops
// the title, which gives a reference whose issue has not been looked up yet; the blocked row below
// expects such an issue to show as "Untitled".
IssueReferenceEntity issue(qint64 number, std::optional<qint64> points,
                           std::optional<IssueState> state = IssueState::open, IssueReferenceSection section = kMust,
                           bool blocked = false)
{
    return test::issueReferenceWith({
        .id = QStringLiteral("ref-%1").arg(number),
        .section = section,
        .issueNumber = number,
        .state = state,
        .title = state ? std::optional<QString>(QStringLiteral("Issue %1").arg(number)) : std::nullopt,
        .storyPoints = points,
        .isBlocked = blocked,
    });
}

// The milestone starts without a scope baseline, and the engine answers that with a refinement
// risk unless the commit date has passed. Tests about other checks wrap it in withBaseline to keep
// that risk out of their results.
MilestoneEntity milestone(QList<IssueReferenceEntity> references, std::optional<QDateTime> commitDate,
                          MilestoneState state = MilestoneState::active)
{
    return test::milestoneWith({
        .issueNumber = 1,
        .title = QStringLiteral("Release"),
        .commitDate = commitDate,
        .state = state,
        .issueReferences = std::move(references),
    });
}

// The milestone with a scope baseline captured a week before the fixed day.
MilestoneEntity withBaseline(const MilestoneEntity& m, qint64 count, qint64 points)
{
    // Passing the current Must count and points as baseline means no growth, which silences the
    // scope check. Smaller values produce scope creep: a baseline of 10 against 16 points now is
    // growth of 60 %.
    return m.copyWith(
        {.initialMustCount = count, .initialMustPoints = points, .baselineCapturedAt = localTime(2024, 2, 26, 9)});
}

// Iteration `name` of p1, two weeks from `start`.
VelocitySnapshotEntity snapshot(const QString& name, const QDateTime& start, double velocity)
{
    // The name also serves as iteration id and, with a prefix, as record id, so snapshots in one
    // list need different names to stay distinct.
    return test::velocitySnapshotWith({
        .id = QStringLiteral("v-") + name,
        .iterationId = name,
        .iterationName = name,
        .startDate = start,
        .endDate = start.addDays(14),
        .velocity = velocity,
    });
}

QList<VelocitySnapshotEntity> oneSnapshot(double velocity)
{
    // One snapshot is enough to silence noVelocityBaseline and too few for velocityDecline, which
    // needs three. Tests of other checks use it for that reason.
    return {snapshot(QStringLiteral("Sprint 1"), localTime(2024, 2, 1), velocity)};
}

// A risk as "type|severity|title|explanation|label=value|...", so a whole list compares in one
// assertion; evidence with details would show as "label=value!".
std::string lineOf(const SlippageRiskEntity& risk)
{
    // The texts are joined without escaping, so a '|' inside a title would look like a field
    // border. The evidence keeps its order, which makes that order part of what the tests fix.
    QString text =
        risk.riskType().name() + '|' + risk.severity().name() + '|' + risk.title() + '|' + risk.explanation();
    // Only the presence of details is marked, not their content. No expected line in these tests
    // contains the mark, so evidence that gains details makes a comparison fail.
    for (const Evidence& item : risk.evidence())
        text += '|' + item.label() + '=' + item.value() + (item.details() ? "!" : "");
    return text.toStdString();
}

// Keeps the order of the list, so a comparison also fixes the order in which the engine reports
// its checks, for instance noIssues before noVelocityBaseline.
Lines linesOf(const QList<SlippageRiskEntity>& risks)
{
    Lines lines;
    for (const SlippageRiskEntity& risk : risks)
        lines.push_back(lineOf(risk));
    return lines;
}

// The one risk of a type, as a line; "" when there is none.
std::string lineOfType(const QList<SlippageRiskEntity>& risks, SlippageRiskType type)
{
    // Stops at the first match and ignores other types. An empty result therefore means only that
    // this one check stayed quiet, not that the milestone has no risks.
    for (const SlippageRiskEntity& risk : risks) {
        if (risk.riskType() == type)
            return lineOf(risk);
    }
    return {};
}

// GoogleTest builds a new fixture for each TEST_F, so the id counter starts at 0 and the clock at
// kMonday in each test. Rows inside one test share both.
class SlippageEngineTest : public ::testing::Test {
protected:
    // The average velocity is handed over separately from the snapshots, and the engine takes it
    // as given. A row must keep the two consistent itself: 2.9375 below is (2.25 + 3.0 + 4.0 +
    // 2.5) / 4.
    QList<SlippageRiskEntity> detect(const MilestoneEntity& m, const QList<VelocitySnapshotEntity>& snapshots,
                                     double velocity)
    {
        return engine.detectRisks(m, snapshots, velocity);
    }

    // The engine receives no clock as an argument, yet its detection times equal the value set
    // here. Members are built in declaration order, so the fixed time is in place before the
    // engine exists.
    test::FixedClock clock{kMonday};
    int riskCounter = 0;
    // The id source captures this and raises riskCounter before use, so the first risk of a test
    // is "risk-1" and numbering runs on over repeated calls. The counter is declared first so that
    // it is initialised before the engine could ask for an id.
    SlippageEngine engine{nullptr, [this] { return QStringLiteral("risk-%1").arg(++riskCounter); }};
};

}  // namespace

// Each row compares the complete list of risks, so it shows that the named check fires and also
// that the others stay quiet. That is why the rows carry a baseline, a snapshot or no commit date
// even where the check under test does not need them.
TEST_F(SlippageEngineTest, EachCheckGivesItsExactTypeSeverityTextsAndEvidence)
{
    const struct {
        const char* name;
        // Days past due are whole elapsed days, not calendar days. From 30 March 12:00 to 31 March
        // 12:30 the wall clock moves 24.5 hours, but the night of the change loses one, so 23.5
        // hours pass and the result is 0. From 29 February 9:00 to 4 March 10:00 it is 4 days and
        // an hour, giving 4.
        QDateTime now;
        // The blocked row also holds a Must issue with 0 points. Zero counts as an estimate: if it
        // did not, 1 of 3 issues would be 33 % unestimated and missingEstimates would join the
        // list. The refinement row counts closed issues too, 3 + 2 = 5 points.
        MilestoneEntity milestone;
        // The decline check orders iterations by start date and takes the latest three. Given
        // Sprint 4, 2, 1, 3 it drops Sprint 1 with its 4.0 and compares 3.0, 2.5 and 2.25, the
        // last one shown as 2.3.
        QList<VelocitySnapshotEntity> snapshots;
        // For the predicted slip, 21 points at 2.0 a day take 10.5, rounded up to 11 weekdays,
        // which leads from Monday 4 March to Tuesday 19 March. That is 8 calendar days after the
        // commit on 11 March. The 5 weekdays left would need 4.2 a day, and 4.2 / 2.0 gives the
        // 2.1x in the text.
        double velocity;
        // Scope growth is measured in points against the baseline. From 10 to 16 is 60 % and an
        // error, from 10 to 15 is exactly 50 % and still a warning, and from 10 to 13 is exactly
        // 30 % and no risk. The error adds "Issues Added" only when the count grew, as from 2 to
        // 3.
        Lines risks;
    } rows[] = {
        {"commit date 23.5 hours ago, across the change to summer time",
         localTime(2024, 3, 31, 12, 30),
         milestone({issue(1, 5)}, localTime(2024, 3, 30, 12)),
         oneSnapshot(2.0),
         2.0,
         {"pastDue|error|Milestone is past due|The commit date was 0 days ago on 2024-03-30.|Commit Date=2024-03-30"
          "|Days Past Due=0"}},
        {"commit date days ago",
         kMonday,
         withBaseline(milestone({issue(1, 5)}, localTime(2024, 2, 29, 9)), 1, 5),
         oneSnapshot(2.0),
         2.0,
         {"pastDue|error|Milestone is past due|The commit date was 4 days ago on 2024-02-29.|Commit Date=2024-02-29"
          "|Days Past Due=4"}},
        {"no Must issues and no snapshots; a blocked Stretch issue does not count",
         kMonday,
         milestone({issue(1, 3, IssueState::open, kStretch, true)}, std::nullopt),
         {},
         0.0,
         {"noIssues|warning|No must-have issues assigned|This milestone has no issues in the Must section. Add "
          "issues to track progress.",
          "noVelocityBaseline|warning|No velocity baseline established|Complete at least one sprint iteration in "
          "your GitHub Project to enable accurate risk assessment and capacity planning."}},
        {"snapshots that all measured 0: required velocity 2.25 shown as 2.3, refinement before the commit day",
         kMonday,
         milestone({issue(1, 5), issue(2, 4)}, localTime(2024, 3, 8, 10)),
         {snapshot("Sprint 1", localTime(2024, 1, 1), 0.0), snapshot("Sprint 2", localTime(2024, 1, 15), 0.0)},
         0.0,
         {"capacityExceeded|info|Requires 2.3 pts/day to complete on time|9 points remaining over 4 weekdays. "
          "Establish a velocity baseline to assess if this is achievable.|Remaining Points=9|Weekdays Remaining=4"
          "|Required Velocity=2.3 pts/day",
          "scopeCreep|info|Refinement phase|Scope will be baselined on 2024-03-08. Issue/task changes until then are "
          "considered normal refinement.|Current Points=9|Current Issues=2|Commit Date=2024-03-08"}},
        {"refinement without a commit date",
         kMonday,
         milestone({issue(1, 3, IssueState::closed), issue(2, 2)}, std::nullopt),
         oneSnapshot(1.0),
         1.0,
         {"scopeCreep|info|Refinement phase|Set a commit date to lock the scope baseline. Until then, changes are "
          "considered normal refinement.|Current Points=5|Current Issues=2"}},
        {"predicted slip at the current velocity",
         kMonday,
         withBaseline(milestone({issue(1, 21)}, localTime(2024, 3, 11, 10)), 1, 21),
         oneSnapshot(2.0),
         2.0,
         {"capacityExceeded|warning|Predicted to slip by 8 days|At current velocity of 2.0 pts/day, expected "
          "completion is 2024-03-19. Need 2.1x current velocity to hit commit date.|Remaining Points=21"
          "|Weekdays Remaining=5|Current Velocity=2.0 pts/day|Predicted Completion=2024-03-19"}},
        {"blocked Must issues in stored order, one not looked up yet",
         kMonday,
         withBaseline(
             milestone({issue(1, 2, IssueState::open, kMust, true), issue(3, 1, IssueState::open, kStretch, true),
                        issue(2, 3, std::nullopt, kMust, true), issue(4, 0)},
                       std::nullopt),
             3, 5),
         oneSnapshot(1.0),
         1.0,
         {"blocked|warning|2 must-have issue(s) blocked|Blocked issues in the Must section may delay milestone "
          "completion.|acme/api#1=Issue 1|acme/api#2=Untitled"}},
        {"velocity falling over the three latest iterations, given out of order",
         kMonday,
         withBaseline(milestone({issue(1, 2)}, std::nullopt), 1, 2),
         {snapshot("Sprint 4", localTime(2024, 2, 12), 2.25), snapshot("Sprint 2", localTime(2024, 1, 15), 3.0),
          snapshot("Sprint 1", localTime(2024, 1, 1), 4.0), snapshot("Sprint 3", localTime(2024, 1, 29), 2.5)},
         2.9375,
         {"velocityDecline|warning|Velocity declining over 3 iterations|Team velocity has been decreasing: 3.0 -> "
          "2.5 -> 2.3 pts/day.|Sprint 2=3.0 pts/day|Sprint 3=2.5 pts/day|Sprint 4=2.3 pts/day"}},
        {"2 of 5 Must issues without points",
         kMonday,
         withBaseline(milestone({issue(1, 1), issue(2, std::nullopt), issue(3, 2), issue(4, std::nullopt), issue(5, 3)},
                                std::nullopt),
                      5, 6),
         oneSnapshot(1.0),
         1.0,
         {"missingEstimates|info|40% of must-have issues lack estimates|2 of 5 issues in Must section have no story "
          "points, making velocity calculations unreliable.|Issues Without Estimates=2|Total Must-Have Issues=5"}},
        {"scope grown by 60 % with an issue added",
         kMonday,
         withBaseline(milestone({issue(1, 6), issue(2, 5), issue(3, 5)}, std::nullopt), 2, 10),
         oneSnapshot(1.0),
         1.0,
         {"scopeCreep|error|Significant scope creep: +6 points|60% more work added since commit date. Committed: 10 "
          "pts, Current: 16 pts.|Committed Points=10|Current Points=16|Points Added=6|Issues Added=1"}},
        {"scope grown by 60 % with no issue added",
         kMonday,
         withBaseline(milestone({issue(1, 6), issue(2, 5), issue(3, 5)}, std::nullopt), 3, 10),
         oneSnapshot(1.0),
         1.0,
         {"scopeCreep|error|Significant scope creep: +6 points|60% more work added since commit date. Committed: 10 "
          "pts, Current: 16 pts.|Committed Points=10|Current Points=16|Points Added=6"}},
        {"scope grown by exactly 50 %: the warning never lists added issues",
         kMonday,
         withBaseline(milestone({issue(1, 5), issue(2, 5), issue(3, 5)}, std::nullopt), 2, 10),
         oneSnapshot(1.0),
         1.0,
         {"scopeCreep|warning|Scope creep: +5 points|50% more work added since commit date. Committed: 10 pts, "
          "Current: 15 pts.|Committed Points=10|Current Points=15|Points Added=5"}},
        {"scope grown by exactly 30 %",
         kMonday,
         withBaseline(milestone({issue(1, 8), issue(2, 5)}, std::nullopt), 2, 10),
         oneSnapshot(1.0),
         1.0,
         {}},
        {"a baseline of 0 points is no baseline",
         kMonday,
         withBaseline(milestone({issue(1, 3), issue(2, 4)}, std::nullopt), 2, 0),
         oneSnapshot(1.0),
         1.0,
         {"scopeCreep|info|Refinement phase|Set a commit date to lock the scope baseline. Until then, changes are "
          "considered normal refinement.|Current Points=7|Current Issues=2"}},
    };
    for (const auto& row : rows) {
        // The clock has to move before detect runs, because the remaining weekdays and the days
        // past due are counted from the current time. Each row sets it, so none inherits the time
        // of the row before.
        clock.set(row.now);
        EXPECT_EQ(linesOf(detect(row.milestone, row.snapshots, row.velocity)), row.risks) << row.name;
    }
}

TEST_F(SlippageEngineTest, RisksOfOneCallShareTheirMilestoneAndDetectionTimeWithNewIds)
{
    // A single issue that is blocked and has no points, on a milestone with neither date nor
    // baseline, sets off four checks at once. Without a commit date there is no capacity risk
    // among them.
    const MilestoneEntity m = milestone({issue(1, std::nullopt, IssueState::open, kMust, true)}, std::nullopt);
    const QList<SlippageRiskEntity> risks = detect(m, {}, 0.0);
    ASSERT_EQ(risks.size(), 4);  // no velocity baseline, blocked, missing estimates, refinement
    // Ids are drawn in the order of the list, so position i carries number i + 1. All risks of the
    // call must also carry the same detection time, here that of the fixed clock.
    for (qsizetype i = 0; i < risks.size(); ++i) {
        EXPECT_EQ(risks[i].id(), QStringLiteral("risk-%1").arg(i + 1));
        EXPECT_EQ(risks[i].milestoneId(), "m1");
        EXPECT_EQ(risks[i].detectedAt(), kMonday);
    }
    // The first call used four ids, so the next call must go on with the fifth. Detecting the same
    // risks again gives new ids and does not reuse the earlier ones.
    EXPECT_EQ(detect(m, {}, 0.0).front().id(), "risk-5");
}

// The slip is counted in calendar days while the prediction moves in weekdays. From Monday 4
// March, 6 points end on Tuesday 12 March, 7 days after the commit on the 5th; 7 points end on the
// 13th, 8 days after. Likewise 11 points end on the 19th and 12 on the 20th, giving 14 and 15.
TEST_F(SlippageEngineTest, PredictedSlipSeverityFallsAtSevenEightFourteenAndFifteenDays)
{
    // One weekday until Tuesday's commit; at 1 point a day the prediction moves a weekday per point.
    const struct {
        // The values sit directly on both sides of each limit: a slip of 7 days is info and 8 a
        // warning, 14 is still a warning and 15 an error.
        qint64 points;
        const char* severity;
        const char* title;
    } rows[] = {
        {6, "info", "Predicted to slip by 7 days"},
        {7, "warning", "Predicted to slip by 8 days"},
        {11, "warning", "Predicted to slip by 14 days"},
        {12, "error", "Predicted to slip by 15 days"},
    };
    for (const auto& row : rows) {
        // The baseline equals the current scope in each row, so neither refinement nor scope creep
        // adds a risk and the capacity risk stands alone.
        const MilestoneEntity m =
            withBaseline(milestone({issue(1, row.points)}, localTime(2024, 3, 5, 10)), 1, row.points);
        const QList<SlippageRiskEntity> risks = detect(m, oneSnapshot(1.0), 1.0);
        // ASSERT and not EXPECT, because the lines below read risks[0], which must not happen on
        // an empty list.
        ASSERT_EQ(risks.size(), 1) << row.points;
        EXPECT_EQ(risks[0].riskType(), SlippageRiskType::capacityExceeded);
        EXPECT_EQ(risks[0].severity().name(), row.severity) << row.points;
        EXPECT_EQ(risks[0].title(), row.title);
    }
}

// The ratio is the required velocity divided by the average. 30 points over 10 weekdays need 3.0 a
// day: an average of 2.0 gives 1.5 and no risk, 1.5 gives 2.0 and info, 1.0 gives 3.0 and a
// warning. Both limits are exclusive, so exactly 1.5 and exactly 2.0 fall on the milder side.
TEST_F(SlippageEngineTest, RequiredVelocityRatioFallsAtOneAndAHalfAndTwo)
{
    // A stored completed state gives no prediction, so the ratio alone decides; on a Saturday with
    // one weekday left the prediction lands less than a day after the commit date (no slip).
    const QDateTime saturday = localTime(2024, 3, 9, 10);
    // The hour matters. On Saturday at 10:00, 4 points at 2.0 a day take two weekdays and end on
    // Tuesday at 10:00, which is 23 hours after this commit time and counts as 0 days. With a
    // commit at 10:00 it would be a full day, and the slip text would replace the ratio text.
    const QDateTime mondayLate = localTime(2024, 3, 11, 11);
    // Monday to Monday two weeks later leaves 10 weekdays, which keeps the division easy: 30
    // points need 3.0 a day and 10 points need 1.0.
    const QDateTime inTwoWeeks = localTime(2024, 3, 18, 10);
    const auto completed = MilestoneState::completed;
    const struct {
        const char* name;
        QDateTime now;
        MilestoneEntity milestone;
        double velocity;
        // An empty string stands for no capacity risk, matching what lineOfType returns when it
        // finds none.
        std::string risk;
    } rows[] = {
        {"K 1.5, stored completed", kMonday, milestone({issue(1, 30)}, inTwoWeeks, completed), 2.0, ""},
        {"K 2.0, stored completed", kMonday, milestone({issue(1, 30)}, inTwoWeeks, completed), 1.5,
         "capacityExceeded|info|Requires 2.0x average velocity|Need 3.0 pts/day but average is 1.5 pts/day. "
         "Currently on track but with little margin.|Remaining Points=30|Weekdays Remaining=10"
         "|Average Velocity=1.5 pts/day|Required Velocity=3.0 pts/day"},
        {"K 3.0, stored completed", kMonday, milestone({issue(1, 30)}, inTwoWeeks, completed), 1.0,
         "capacityExceeded|warning|Requires 3.0x average velocity|Need 3.0 pts/day but average is 1.0 pts/day. "
         "Currently on track but with little margin.|Remaining Points=30|Weekdays Remaining=10"
         "|Average Velocity=1.0 pts/day|Required Velocity=3.0 pts/day"},
        {"K 1.5, no slip", saturday, milestone({issue(1, 3)}, mondayLate), 2.0, ""},
        {"K 2.0, no slip", saturday, milestone({issue(1, 4)}, mondayLate), 2.0,
         "capacityExceeded|info|Requires 2.0x average velocity|Need 4.0 pts/day but average is 2.0 pts/day. "
         "Currently on track but with little margin.|Remaining Points=4|Weekdays Remaining=1"
         "|Average Velocity=2.0 pts/day|Required Velocity=4.0 pts/day"},
        {"on track", kMonday, milestone({issue(1, 10)}, inTwoWeeks), 2.0, ""},
    };
    for (const auto& row : rows) {
        clock.set(row.now);
        // The baseline is taken from the row's own Must points, so the scope check stays quiet
        // whatever number of points a row uses.
        const MilestoneEntity m = withBaseline(row.milestone, 1, row.milestone.mustPoints());
        EXPECT_EQ(lineOfType(detect(m, oneSnapshot(row.velocity), row.velocity), SlippageRiskType::capacityExceeded),
                  row.risk)
            << row.name;
    }
}

// The share must exceed 30 %, so 3 of 10 gives nothing. The shown number is cut, not rounded: 2 of
// 3 is 66.7 % and reads 66. The row with 57 of 100 catches a calculation that divides first, since
// 0.57 * 100 in double lands just below 57 and would be cut to 56.
TEST_F(SlippageEngineTest, MissingEstimatesNeedMoreThanThirtyPerCentAndShowTheTruncatedPercentage)
{
    const struct {
        int total;
        int unestimated;
        std::string title;
    } rows[] = {
        {10, 3, ""},
        {5, 2, "40% of must-have issues lack estimates"},
        {3, 1, "33% of must-have issues lack estimates"},
        {3, 2, "66% of must-have issues lack estimates"},
        {100, 57, "57% of must-have issues lack estimates"},
    };
    for (const auto& row : rows) {
        QList<IssueReferenceEntity> references;
        // The first references get no points and the rest one point each, so 2 of 5 gives two
        // empty ones followed by three with 1.
        for (int i = 1; i <= row.total; ++i)
            references.append(issue(i, i <= row.unestimated ? std::nullopt : std::optional<qint64>(1)));
        // The baseline points equal the number of issues, which is at least the points present
        // now: 10 against 7 in the first row. Scope therefore never appears to grow, and the
        // baseline is not 0, which would count as none.
        const MilestoneEntity m = withBaseline(milestone(references, std::nullopt), row.total, row.total);
        // Stays empty when no missingEstimates risk turns up, which is what the first row expects.
        std::string title;
        for (const SlippageRiskEntity& risk : detect(m, oneSnapshot(1.0), 1.0)) {
            if (risk.riskType() == SlippageRiskType::missingEstimates)
                title = risk.title().toStdString();
        }
        EXPECT_EQ(title, row.title) << row.unestimated << " of " << row.total;
    }
}

// Each list breaks one condition: only two iterations, three equal values, a rise before the fall,
// and a fall that ends in a tie. The last one shows that both steps must be strictly downward, as
// 3.0, 2.0, 2.0 is no decline.
TEST_F(SlippageEngineTest, VelocityDeclineNeedsThreeStrictlyFallingIterations)
{
    const MilestoneEntity m = withBaseline(milestone({issue(1, 2)}, std::nullopt), 1, 2);
    const QDateTime jan1 = localTime(2024, 1, 1);
    const QDateTime jan15 = localTime(2024, 1, 15);
    const QDateTime jan29 = localTime(2024, 1, 29);
    const QList<QList<VelocitySnapshotEntity>> noDecline = {
        {snapshot("A", jan1, 3.0), snapshot("B", jan15, 2.0)},
        {snapshot("A", jan1, 2.0), snapshot("B", jan15, 2.0), snapshot("C", jan29, 2.0)},
        {snapshot("A", jan1, 2.0), snapshot("B", jan15, 3.0), snapshot("C", jan29, 1.0)},
        {snapshot("A", jan1, 3.0), snapshot("B", jan15, 2.0), snapshot("C", jan29, 2.0)},
    };
    // Only the decline check is looked at, so the average of 2.0 passed here need not match the
    // snapshots.
    for (const QList<VelocitySnapshotEntity>& snapshots : noDecline)
        EXPECT_EQ(lineOfType(detect(m, snapshots, 2.0), SlippageRiskType::velocityDecline), "");
}

// Joins two parts: the engine writes its numbers as evidence texts and the recommendations read
// them back. A changed label or number format on one side only would break this test even if both
// sides still worked alone.
TEST_F(SlippageEngineTest, RecommendationsReadTheEnginesOwnCapacityEvidence)
{
    // The baseline covers the one Must issue with 21 points. The two Stretch issues count neither
    // towards it nor towards the remaining points; they matter only for the last recommendation.
    const MilestoneEntity m = withBaseline(
        milestone({issue(1, 21), issue(2, 5, IssueState::open, kStretch), issue(3, 3, IssueState::open, kStretch)},
                  localTime(2024, 3, 11, 10)),
        1, 21);
    const QList<SlippageRiskEntity> risks = detect(m, oneSnapshot(2.0), 2.0);
    ASSERT_EQ(risks.size(), 1);
    const QList<RiskRecommendation> recommendations =
        SlippageRiskRecommendations::getRecommendations(risks[0], m.stretchPoints());
    ASSERT_EQ(recommendations.size(), 3);
    // At 2.0 points a day the 5 weekdays left hold 10 points, so 21 - 10 = 11 have to go.
    EXPECT_EQ(recommendations[0].title(), "Cut 11 points from scope");
    EXPECT_EQ(recommendations[0].description(), "Remove 11 points of work to complete on time at current velocity");
    EXPECT_EQ(recommendations[0].type(), RiskRecommendationType::cutScope);
    // The 11 points beyond the commit date take 11 / 2.0 = 5.5 days, rounded up to 6. These are
    // working days, unlike the 8 calendar days the risk's own title gives for the same milestone.
    EXPECT_EQ(recommendations[1].title(), "Extend deadline by 6 days");
    EXPECT_EQ(recommendations[1].description(), "Add 6 working days to complete all 21 points");
    EXPECT_EQ(recommendations[1].type(), RiskRecommendationType::extendDeadline);
    EXPECT_EQ(recommendations[2].title(), "Move stretch items to next milestone");
    // The 8 comes from the second argument, the Stretch points 5 + 3, as the risk's evidence has
    // no entry for them.
    EXPECT_EQ(recommendations[2].description(), "8 points in stretch could be deferred");
    EXPECT_EQ(recommendations[2].type(), RiskRecommendationType::cutScope);
}

// A milestone is completed when it has Must issues and all are closed, whatever the risks say and
// whether or not Stretch issues are open. Otherwise one error makes it at risk, and warnings alone
// leave it active. An issue without a known state counts as not closed, and an empty Must section
// is not complete.
TEST(SlippageEngineState, CompletedWinsOverAtRiskOverActive)
{
    const SlippageRiskEntity error({.id = "r1",
                                    .milestoneId = "m1",
                                    .riskType = SlippageRiskType::pastDue,
                                    .severity = SlippageRiskSeverity::error,
                                    .title = "t",
                                    .explanation = "e",
                                    .evidence = QList<Evidence>(),
                                    .detectedAt = kMonday});
    // Differs from the error in severity only, so a different resulting state can come from
    // nothing else.
    const SlippageRiskEntity warning = error.copyWith({.severity = SlippageRiskSeverity::warning});
    const auto closed = IssueState::closed;
    const struct {
        const char* name;
        QList<IssueReferenceEntity> references;
        QList<SlippageRiskEntity> risks;
        MilestoneState state;
    } rows[] = {
        {"all Must closed, with an error",
         {issue(1, 1, closed), issue(2, 2, closed), issue(3, 1, IssueState::open, kStretch)},
         {error},
         MilestoneState::completed},
        {"all Must closed, open Stretch",
         {issue(1, 1, closed), issue(2, 1, IssueState::open, kStretch)},
         {},
         MilestoneState::completed},
        {"a Must issue not looked up yet",
         {issue(1, 1, closed), issue(2, 1, std::nullopt)},
         {error},
         MilestoneState::atRisk},
        {"no Must issues", {issue(1, 1, closed, kStretch)}, {warning, error}, MilestoneState::atRisk},
        {"warnings only", {issue(1, 1)}, {warning}, MilestoneState::active},
        {"no risks", {issue(1, 1)}, {}, MilestoneState::active},
    };
    for (const auto& row : rows) {
        // The stored state is atRisk in each row, yet some rows expect active or completed. This
        // shows that the result is worked out from the issues and risks and not carried over from
        // what was stored.
        const MilestoneEntity m = milestone(row.references, std::nullopt, MilestoneState::atRisk);
        EXPECT_EQ(SlippageEngineTestAccess::calculateMilestoneState(m, row.risks), row.state) << row.name;
    }
}
