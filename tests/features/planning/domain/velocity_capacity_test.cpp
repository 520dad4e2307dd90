// Velocity and capacity figures, team and workstream lists, and the planning configuration.
#include "features/planning/domain/capacity_snapshot.h"
#include "features/planning/domain/planning_config.h"
#include "features/planning/domain/team_member.h"
#include "features/planning/domain/velocity.h"
#include "features/planning/domain/workstream.h"
#include "planning_fixtures.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune {
namespace {

using test::localTime;
using test::snapshot;

// Keeps the order and any duplicates, so comparing with a QStringList checks sequence and length
// at once, and a failure prints short ids instead of whole snapshots.
QStringList ids(const QList<VelocitySnapshotEntity>& snapshots)
{
    QStringList out;
    for (const auto& s : snapshots)
        out.append(s.id());
    return out;
}

// Points come first, working days second. With no days the result is 0.0 instead of a division by
// zero.
TEST(Velocity, CalculateVelocity)
{
    EXPECT_EQ(VelocitySnapshotEntity::calculateVelocity(20, 10), 2.0);
    EXPECT_EQ(VelocitySnapshotEntity::calculateVelocity(20, 0), 0.0);
    // An integer division would give 3 here; the half has to survive.
    EXPECT_EQ(VelocitySnapshotEntity::calculateVelocity(7, 2), 3.5);
    EXPECT_EQ(VelocitySnapshotEntity::calculateVelocity(0, 5), 0.0);
    // The end is exclusive: Monday 4 March up to midnight of Monday 11 March counts Monday to
    // Friday. Counting the second Monday too would give 6.
    EXPECT_EQ(VelocitySnapshotEntity::countWeekdays(localTime(2024, 3, 4), localTime(2024, 3, 11)), 5);
}

TEST(Velocity, SortedByDateAndRecent)
{
    // Given out of order; "c" and "c2" start at the same instant, one of them written in UTC.
    const QList<VelocitySnapshotEntity> input{
        snapshot("d", localTime(2024, 4, 1), 1.0),
        snapshot("a", localTime(2024, 1, 1), 1.0),
        snapshot("c", localTime(2024, 3, 1), 1.0),
        snapshot("e", localTime(2024, 5, 1), 1.0),
        snapshot("b", localTime(2024, 2, 1), 1.0),
        snapshot("c2", QDateTime(QDate(2024, 2, 29), QTime(23, 0), Qt::UTC), 1.0),
    };
    namespace ext = VelocitySnapshotListExtension;
    // 23:00 UTC on 29 February is midnight of 1 March in Berlin, so c and c2 tie and the sort has
    // to be stable for c to stay ahead, as in the input. Comparing the dates as written would put
    // c2 first.
    EXPECT_EQ(ids(ext::sortedByDate(input)), (QStringList{"a", "b", "c", "c2", "d", "e"}));
    // The cut goes through the tie: the last three of the sorted six begin at c2, so c drops out
    // although it starts at the same instant.
    EXPECT_EQ(ids(ext::recent(input, 3)), (QStringList{"c2", "d", "e"}));
    EXPECT_EQ(ids(ext::recent(input, 6)), (QStringList{"a", "b", "c", "c2", "d", "e"}));
    // A count beyond the six entries is clamped to the whole list.
    EXPECT_EQ(ids(ext::recent(input, 10)), (QStringList{"a", "b", "c", "c2", "d", "e"}));
    EXPECT_TRUE(ext::recent(input, 0).isEmpty());
    // A negative count behaves like zero; it does not count from the other end.
    EXPECT_TRUE(ext::recent(input, -2).isEmpty());
    EXPECT_TRUE(ext::recent({}, 3).isEmpty());
    EXPECT_EQ(ids(input), (QStringList{"d", "a", "c", "e", "b", "c2"}));  // unchanged
}

TEST(Velocity, TrendAndDecline)
{
    const struct {
        const char* name;
        std::vector<double> velocities;  // in start-date order
        // True takes two falls in a row at the end: 3.0, 2.5, 2.5 fails on its second step, while
        // 1.0, 3.0, 2.5, 2.0 passes because the early rise lies outside the latest three.
        bool declining;
        // Sign of the latest step. From 2.5 to 2.4 the difference in doubles is slightly larger in
        // size than 0.1, so that case counts as a fall.
        int trend;
    } cases[] = {
        {"falling", {3.0, 2.5, 2.0}, true, -1},
        {"flat at the end", {3.0, 2.5, 2.5}, false, 0},
        {"a change under 0.1", {2.0, 2.05}, false, 0},
        {"a small fall", {2.0, 1.95}, false, 0},
        {"rising", {2.0, 2.5}, false, 1},
        {"a fall of more than 0.1 with two only", {3.0, 2.0}, false, -1},
        {"only the latest three count", {1.0, 3.0, 2.5, 2.0}, true, -1},
        {"an earlier dip does not", {3.0, 2.0, 2.5, 2.4}, false, -1},
        {"one", {2.0}, false, 0},
        {"none", {}, false, 0},
    };
    for (const auto& c : cases) {
        // Stored newest first, to show that the start dates decide.
        QList<VelocitySnapshotEntity> snapshots;
        for (std::size_t i = 0; i < c.velocities.size(); ++i) {
            // Entry i starts i fortnights after 1 January. Prepending stores the falling case as
            // 2.0, 2.5, 3.0, which read in list order would look like a rise.
            snapshots.prepend(snapshot(QString::number(i),
                                       localTime(2024, 1, 1).addMSecs(qint64(i) * 14 * 86'400'000LL), c.velocities[i]));
        }
        EXPECT_EQ(VelocitySnapshotListExtension::isVelocityDeclining(snapshots), c.declining) << c.name;
        EXPECT_EQ(VelocitySnapshotListExtension::trendDirection(snapshots), c.trend) << c.name;
    }
}

// The plain mean, each snapshot weighing the same. An empty list has to give 0.0, since 0/0 would
// be NaN and equal to nothing.
TEST(Velocity, Average)
{
    EXPECT_EQ(VelocitySnapshotListExtension::averageVelocity({}), 0.0);
    EXPECT_DOUBLE_EQ(VelocitySnapshotListExtension::averageVelocity({snapshot("a", localTime(2024, 1, 1), 1.0),
                                                                     snapshot("b", localTime(2024, 2, 1), 2.5),
                                                                     snapshot("c", localTime(2024, 3, 1), 3.5)}),
                     7.0 / 3.0);
}

// Varies only the end and the points; the start lies 14 days of 24 hours before the end. The
// results share the id "c", so only dates and points tell them apart. The designated initialisers
// must stay in the order in which the fields are declared.
CapacitySnapshotEntity capacity(QDateTime end, qint64 completed, qint64 planned)
{
    return CapacitySnapshotEntity({
        .id = QStringLiteral("c"),
        .planningRepoId = QStringLiteral("p1"),
        .iterationId = QStringLiteral("it"),
        .iterationName = QStringLiteral("Sprint"),
        .startDate = end.addMSecs(-14 * 86'400'000LL),
        .endDate = end,
        .completedPoints = completed,
        .plannedPoints = planned,
        .totalFteDays = 30.0,
        .pointsPerFteDay = 0.5,
        .frontendPoints = 0,
        .backendPoints = 0,
        .platformPoints = 0,
        .sharedPoints = 0,
    });
}

TEST(Capacity, CompleteOnlyAfterTheEnd)
{
    // isComplete takes no time argument, so offsets of one millisecond can be checked only while
    // the current time stands still.
    const test::FixedClock clock(localTime(2024, 3, 4, 10));
    const QDateTime now = clock.now();
    // An iteration ending at this very instant is still open: the end must lie strictly before
    // now.
    EXPECT_FALSE(capacity(now, 1, 1).isComplete());
    EXPECT_FALSE(capacity(now.addMSecs(1), 1, 1).isComplete());
    EXPECT_TRUE(capacity(now.addMSecs(-1), 1, 1).isComplete());

    // Rates used below: done1 is 8/10 = 0.8, done2 is 12/10 = 1.2, running has not ended, and
    // unplanned has ended with nothing planned, which counts as 0.
    const auto done1 = capacity(now.addMSecs(-86'400'000), 8, 10);
    const auto done2 = capacity(now.addMSecs(-2 * 86'400'000), 12, 10);
    const auto running = capacity(now.addMSecs(86'400'000), 0, 10);
    const auto unplanned = capacity(now.addMSecs(-3 * 86'400'000), 5, 0);
    namespace ext = CapacitySnapshotListExtension;
    EXPECT_EQ(ext::completed({running, done1, done2}), (QList<CapacitySnapshotEntity>{done1, done2}));
    // (0.8 + 1.2) / 2; taking the running one in as 0 would pull the result down to 2/3.
    EXPECT_DOUBLE_EQ(ext::averageCompletionRate({done1, running, done2}), 1.0);
    // The mean of the rates, not the ratio of the sums: (0.8 + 1.2 + 0) / 3, where pooled points
    // would give 25/20 = 1.25.
    EXPECT_DOUBLE_EQ(ext::averageCompletionRate({done1, done2, unplanned}), 2.0 / 3.0);
    EXPECT_EQ(ext::averageCompletionRate({running}), 0.0);
    EXPECT_EQ(ext::averageCompletionRate({}), 0.0);
    // More points done than planned are not capped at 1.
    EXPECT_DOUBLE_EQ(ext::averageCompletionRate({done2}), 1.2);
}

TeamMemberEntity member(const char* login, double fte, bool active)
{
    return TeamMemberEntity({.id = QString::fromUtf8(login),
                             .workspaceId = QStringLiteral("w1"),
                             .githubLogin = QString::fromUtf8(login),
                             .defaultFtePerDay = fte,
                             .isActive = active});
}

TEST(Team, ActiveMembersCarryTheCapacity)
{
    const auto ada = member("ada", 1.0, true);
    const auto bo = member("bo", 0.5, true);
    const auto cy = member("cy", 1.0, false);
    EXPECT_EQ(TeamMemberListExtension::active({ada, cy, bo}), (QList<TeamMemberEntity>{ada, bo}));
    // 1.0 + 0.5: the inactive cy adds nothing, so the unfiltered team can be passed.
    EXPECT_DOUBLE_EQ(TeamMemberListExtension::totalFte({ada, bo, cy}), 1.5);
    EXPECT_EQ(TeamMemberListExtension::totalFte({cy}), 0.0);
    EXPECT_EQ(TeamMemberListExtension::totalFte({}), 0.0);
}

// The id doubles as the repository name under the owner "acme", hence the full name "acme/api"
// below.
RepoWorkstreamEntity mapping(const char* id, WorkstreamType type)
{
    return RepoWorkstreamEntity({.id = QString::fromUtf8(id),
                                 .workspaceId = QStringLiteral("w1"),
                                 .repoOwner = QStringLiteral("acme"),
                                 .repoName = QString::fromUtf8(id),
                                 .workstream = type});
}

TEST(Workstreams, GroupedInFirstSeenOrder)
{
    const auto first = mapping("api", WorkstreamType::backend);
    const auto second = mapping("web", WorkstreamType::frontend);
    const auto third = mapping("jobs", WorkstreamType::backend);
    const auto groups = RepoWorkstreamListExtension::byWorkstream({first, second, third});
    EXPECT_EQ(groups.keys(), (QList<WorkstreamType>{WorkstreamType::backend, WorkstreamType::frontend}));
    // find gives a pointer that is null for an absent key, and the next line dereferences it, so
    // the test has to stop here on failure.
    ASSERT_NE(groups.find(WorkstreamType::backend), nullptr);
    // "jobs" joins the group opened by "api" although "web" came between them; inside a group the
    // input order holds.
    EXPECT_EQ(*groups.find(WorkstreamType::backend), (QList<RepoWorkstreamEntity>{first, third}));
    EXPECT_EQ(*groups.find(WorkstreamType::frontend), (QList<RepoWorkstreamEntity>{second}));
    // A workstream without repositories gets no group, not an empty one.
    EXPECT_FALSE(groups.contains(WorkstreamType::platform));
    EXPECT_TRUE(RepoWorkstreamListExtension::byWorkstream({}).isEmpty());
    EXPECT_EQ(first.fullName(), QStringLiteral("acme/api"));
}

TEST(PlanningConfig, DoneStatusesAndFocusFactor)
{
    const PlanningConfigEntity config = defaultPlanningConfig(QStringLiteral("w1"));
    // The default id is derived from the workspace: "config_" followed by "w1".
    EXPECT_EQ(config, PlanningConfigEntity({.id = QStringLiteral("config_w1"),
                                            .workspaceId = QStringLiteral("w1"),
                                            .sprintLengthDays = 10,
                                            .focusFactor = 0.8,
                                            .velocityWindowIterations = 3,
                                            .doneStatuses = QStringLiteral("Done,Closed")}));
    EXPECT_EQ(config.doneStatusList(), (QStringList{"Done", "Closed"}));
    EXPECT_EQ(config.focusFactorPercent(), 80);

    // Names are split at commas and trimmed, and blank ones dropped, so " Done, ,Closed ,," leaves
    // two. Repeats and inner spaces stay, as "Done" twice and "In Review" show.
    const struct {
        QString statuses;
        QStringList names;
    } lists[] = {
        {QStringLiteral(" Done, ,Closed ,,"), {"Done", "Closed"}},
        {QString(), {}},
        {QStringLiteral(",,"), {}},
        {QStringLiteral("Done,Done,\tIn Review\n"), {"Done", "Done", "In Review"}},
    };
    for (const auto& c : lists)
        EXPECT_EQ(config.copyWith({.doneStatuses = c.statuses}).doneStatusList(), c.names) << c.statuses.toStdString();

    // Halves round up: 12.5 becomes 13 and 28.5 becomes 29. In doubles 0.285 * 100 is
    // 28.499999999999996, so rounding that bare product would give 28.
    const struct {
        double factor;
        qint64 percent;
    } factors[] = {{0.8, 80}, {0.85, 85}, {0.125, 13}, {0.285, 29}, {1.0, 100}, {0.0, 0}};
    for (const auto& c : factors)
        EXPECT_EQ(config.copyWith({.focusFactor = c.factor}).focusFactorPercent(), c.percent) << c.factor;
}

}  // namespace
}  // namespace kestrune
