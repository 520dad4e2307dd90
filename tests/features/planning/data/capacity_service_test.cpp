// The capacity service against a database on a temporary file: points per FTE-day, the planning
// configuration, team members and contributor discovery, workstreams, the FTE estimate and the
// capacity providers of the selected workspace.
#include "features/planning/data/capacity_service.h"
#include "features/planning/data/planning_data_repository.h"
#include "features/planning/presentation/capacity_providers.h"

#include "core/database/errors.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "support/failure_of.h"
#include "support/fixed_clock.h"
#include "support/stored_values.h"
#include "support/temp_data_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kestrune;
using namespace kestrune::test;

namespace {

ContributorInfo discovered(const QString& login, std::optional<QString> avatar)
{
    const QDateTime at = localTime(2024, 3, 4, 10);
    return ContributorInfo({.login = login,
                            .avatarUrl = std::move(avatar),
                            .commits = 1,
                            .comments = 0,
                            .reviews = 0,
                            .approvals = 0,
                            .changesRequested = 0,
                            .issueReferenceIds = ReferenceIdSet{"r1"},
                            .lastActivity = at,
                            .firstActivity = at});
}

class CapacityTest : public ::testing::Test {
protected:
    qint64 count(const QString& table) { return test::rowCount(*database, table); }

    void snapshot(const QString& id, const QString& planningRepoId, qint64 completed, double fteDays,
                  const QDateTime& end)
    {
        CapacitySnapshotsCompanion row{.id = id,
                                       .planningRepoId = planningRepoId,
                                       .iterationId = "it-" + id,
                                       .iterationName = "Sprint " + id,
                                       .startDate = end.addDays(-14).toMSecsSinceEpoch(),
                                       .endDate = end.toMSecsSinceEpoch(),
                                       .completedPoints = completed,
                                       .totalFteDays = fteDays};
        async::waitFor(database->upsertCapacitySnapshot(std::move(row)));
    }

    TeamMemberEntity member(const QString& login)
    {
        for (const TeamMemberEntity& m : async::waitFor(service->getTeamMembers("w1")))
            if (m.githubLogin() == login)
                return m;
        throw std::runtime_error("no member " + login.toStdString());
    }

    TempDataFolder dataFolder;
    FixedClock clock{localTime(2024, 5, 6, 9, 30)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    int ids = 0;
    std::shared_ptr<CapacityService> service =
        std::make_shared<CapacityService>(database, [this] { return QStringLiteral("id%1").arg(++ids); });
};

}  // namespace

TEST_F(CapacityTest, PointsPerFteDayIsARatioOfSumsOverSnapshotsWithFteDays)
{
    const QDateTime end = localTime(2024, 4, 1);
    EXPECT_EQ(async::waitFor(service->calculatePointsPerFteDay("p1")), 0.0) << "no snapshot";

    snapshot("a", "p1", 10, 5.0, end);
    snapshot("b", "p1", 2, 0.0, end);
    snapshot("other", "p2", 100, 1.0, end);
    EXPECT_DOUBLE_EQ(async::waitFor(service->calculatePointsPerFteDay("p1")), 2.0);

    // 13 points over 6 FTE-days, not the mean of 2.0 and 3.0.
    snapshot("c", "p1", 3, 1.0, end);
    EXPECT_DOUBLE_EQ(async::waitFor(service->calculatePointsPerFteDay("p1")), 13.0 / 6.0);

    snapshot("z", "p3", 8, 0.0, end);
    EXPECT_EQ(async::waitFor(service->calculatePointsPerFteDay("p3")), 0.0) << "none above 0 FTE-days";

    const QList<CapacitySnapshotEntity> snapshots = async::waitFor(service->getCapacitySnapshots("p1"));
    ASSERT_EQ(snapshots.size(), 3);
    EXPECT_EQ(snapshots[0].endDate(), end);
    EXPECT_EQ(snapshots[0].endDate().timeSpec(), Qt::LocalTime);
}

TEST_F(CapacityTest, TheDefaultConfigurationIsReadButNotWrittenUntilSaved)
{
    const PlanningConfigEntity config = async::waitFor(service->getPlanningConfig("w1"));
    EXPECT_EQ(config, defaultPlanningConfig("w1"));
    EXPECT_EQ(config.id(), "config_w1");
    EXPECT_EQ(count("planning_config"), 0);

    async::waitFor(service->savePlanningConfig(config.copyWith({.sprintLengthDays = 5, .doneStatuses = "Shipped"})));
    EXPECT_EQ(count("planning_config"), 1);
    const PlanningConfigEntity saved = async::waitFor(service->getPlanningConfig("w1"));
    EXPECT_EQ(saved.id(), "config_w1");
    EXPECT_EQ(saved.sprintLengthDays(), 5);
    EXPECT_EQ(saved.doneStatuses(), "Shipped");
    EXPECT_DOUBLE_EQ(saved.focusFactor(), 0.8);

    async::waitFor(service->savePlanningConfig(saved.copyWith({.focusFactor = 0.6})));
    EXPECT_EQ(count("planning_config"), 1);
    EXPECT_DOUBLE_EQ(async::waitFor(service->getPlanningConfig("w1")).focusFactor(), 0.6);
}

TEST_F(CapacityTest, AnEditClearsTheAvatarAndDiscoveryFillsItAgainWithoutReturningTheMember)
{
    const QList<TeamMemberEntity> added = async::waitFor(service->addTeamMembersFromActivities(
        "w1", {discovered("ada", QString("https://a/ada")), discovered("Unknown", QString("https://a/u")),
               discovered("bob", std::nullopt)}));
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0], TeamMemberEntity({.id = "id1",
                                          .workspaceId = "w1",
                                          .githubLogin = "ada",
                                          .avatarUrl = QString("https://a/ada"),
                                          .defaultFtePerDay = 1.0,
                                          .isActive = true}));
    EXPECT_EQ(added[1].githubLogin(), "bob");
    EXPECT_EQ(member("ada"), added[0]);
    EXPECT_EQ(count("team_members"), 2) << "Unknown is no member";

    // The team tab's edit writes every column and clears the avatar.
    async::waitFor(service->upsertTeamMember("w1", "ada", QString("Ada L"), 0.5, true, QString("id1")));
    EXPECT_EQ(member("ada").avatarUrl(), std::nullopt);
    EXPECT_EQ(member("ada").displayName(), QString("Ada L"));

    // Discovery again: ada gets her avatar back, bob his first one, and nobody is new.
    const QList<TeamMemberEntity> again = async::waitFor(service->addTeamMembersFromActivities(
        "w1", {discovered("ada", QString("https://a/ada2")), discovered("bob", QString("https://a/bob"))}));
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(member("ada"), TeamMemberEntity({.id = "id1",
                                               .workspaceId = "w1",
                                               .githubLogin = "ada",
                                               .displayName = QString("Ada L"),
                                               .avatarUrl = QString("https://a/ada2"),
                                               .defaultFtePerDay = 0.5,
                                               .isActive = true}));
    EXPECT_EQ(member("bob").avatarUrl(), QString("https://a/bob"));

    // A member who has an avatar keeps it; a login that is a member is not returned.
    EXPECT_TRUE(
        async::waitFor(service->addTeamMembersFromActivities("w1", {discovered("ada", QString("https://a/other"))}))
            .isEmpty());
    EXPECT_EQ(member("ada").avatarUrl(), QString("https://a/ada2"));
    EXPECT_EQ(count("team_members"), 2);
}

TEST_F(CapacityTest, TwoMembersWithOneLoginDoNotStopDiscovery)
{
    async::waitFor(service->upsertTeamMember("w1", "ada", std::nullopt, 1.0, true));
    async::waitFor(service->upsertTeamMember("w1", "ada", QString("twice"), 1.0, true));
    // Another workspace's member with the login does not count.
    async::waitFor(service->upsertTeamMember("w2", "cy", std::nullopt, 1.0, true));

    const QList<TeamMemberEntity> added = async::waitFor(service->addTeamMembersFromActivities(
        "w1", {discovered("ada", QString("https://a/ada")), discovered("cy", std::nullopt)}));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].githubLogin(), "cy");
    EXPECT_EQ(count("team_members"), 4);

    async::waitFor(service->deleteTeamMember(added[0].id()));
    EXPECT_EQ(count("team_members"), 3);
}

TEST_F(CapacityTest, ASecondMappingOfARepositoryFailsAndAnUnknownStoredWorkstreamReadsAsShared)
{
    async::waitFor(service->setRepoWorkstream("w1", "acme", "web", WorkstreamType::frontend));
    async::waitFor(service->setRepoWorkstream("w1", "acme", "api", WorkstreamType::backend));
    async::waitFor(service->setRepoWorkstream("w2", "acme", "web", WorkstreamType::platform));

    const SqliteError failure =
        failureOf<SqliteError>(service->setRepoWorkstream("w1", "acme", "web", WorkstreamType::backend));
    EXPECT_NE(QString::fromUtf8(failure.what()).indexOf("UNIQUE"), -1) << failure.what();
    QList<RepoWorkstreamEntity> mappings = async::waitFor(service->getWorkstreams("w1"));
    ASSERT_EQ(mappings.size(), 2);
    for (const RepoWorkstreamEntity& mapping : mappings) {
        if (mapping.repoName() == "web") {
            EXPECT_EQ(mapping.workstream(), WorkstreamType::frontend);
        }
    }

    async::waitFor(database->runRaw("UPDATE repo_workstreams SET workstream = ? WHERE repo_name = ?",
                                    {SqlValue(QString("mobile")), SqlValue(QString("api"))}));
    mappings = async::waitFor(service->getWorkstreams("w1"));
    for (const RepoWorkstreamEntity& mapping : mappings) {
        if (mapping.repoName() == "api") {
            EXPECT_EQ(mapping.workstream(), WorkstreamType::shared);
        }
    }

    // Moving a repository: delete its mapping, then map it again.
    for (const RepoWorkstreamEntity& mapping : mappings)
        if (mapping.repoName() == "web")
            async::waitFor(service->deleteRepoWorkstream(mapping.id()));
    async::waitFor(service->setRepoWorkstream("w1", "acme", "web", WorkstreamType::backend));
    EXPECT_EQ(async::waitFor(service->getWorkstreams("w1")).size(), 2);
}

TEST(FteEstimate, WorkingDaysBothEndsCountedConfidenceAndRounding)
{
    const auto at = [](int month, int day, int hour = 10) { return localTime(2024, month, day, hour); };
    const auto info = [](qint64 commits, qint64 comments, qint64 reviews, const QDateTime& first,
                         const QDateTime& last) {
        return ContributorInfo({.login = "ada",
                                .commits = commits,
                                .comments = comments,
                                .reviews = reviews,
                                .approvals = 0,
                                .changesRequested = 0,
                                .issueReferenceIds = ReferenceIdSet{"r1"},
                                .lastActivity = last,
                                .firstActivity = first});
    };
    struct Case {
        const char* name;
        ContributorInfo contributor;
        double fte;
        FteConfidence confidence;
        const char* percent;
    };
    // 2024-03-04 is a Monday.
    const Case cases[] = {
        {"one commit on one weekday: W = 1", info(1, 0, 0, at(3, 4, 9), at(3, 4, 17)), 1.0, FteConfidence::low, "100%"},
        {"5 commits, a comment, 10 working days", info(5, 1, 0, at(3, 4), at(3, 15)), 0.6, FteConfidence::high, "60%"},
        {"5 commits over 9 working days", info(5, 0, 0, at(3, 4), at(3, 14)), 0.6, FteConfidence::medium, "60%"},
        {"3 commits over 4 working days: 0.75 rounds up", info(3, 0, 0, at(3, 4), at(3, 7)), 0.8, FteConfidence::low,
         "80%"},
        {"2 commits over 20 working days", info(2, 0, 0, at(3, 4), at(3, 29)), 0.1, FteConfidence::low, "10%"},
        {"4 commits over 10 working days", info(4, 0, 0, at(3, 4), at(3, 15)), 0.4, FteConfidence::medium, "40%"},
        {"reviews and comments only", info(0, 2, 1, at(3, 4), at(3, 15)), 0.2, FteConfidence::low, "20%"},
        {"capped at 1.0", info(9, 1, 1, at(3, 4), at(3, 5)), 1.0, FteConfidence::low, "100%"},
        // Halves of a tenth round up, over 20 working days.
        {"1 commit: 0.05", info(1, 0, 0, at(3, 4), at(3, 29)), 0.1, FteConfidence::low, "10%"},
        {"3 commits: 0.15", info(3, 0, 0, at(3, 4), at(3, 29)), 0.2, FteConfidence::medium, "20%"},
        {"1 commit and a comment: 0.15", info(1, 1, 0, at(3, 4), at(3, 29)), 0.2, FteConfidence::low, "20%"},
        {"11 commits: 0.55", info(11, 0, 0, at(3, 4), at(3, 29)), 0.6, FteConfidence::high, "60%"},
        {"7 commits, a review and a comment: 0.55", info(7, 1, 1, at(3, 4), at(3, 29)), 0.6, FteConfidence::high,
         "60%"},
        {"19 commits: 0.95", info(19, 0, 0, at(3, 4), at(3, 29)), 1.0, FteConfidence::high, "100%"},
        {"17 commits and a review: 0.95", info(17, 0, 1, at(3, 4), at(3, 29)), 1.0, FteConfidence::high, "100%"},
        {"a weekend alone: W = 0", info(3, 0, 0, at(3, 9), at(3, 10)), 0.0, FteConfidence::low, "0%"},
        {"last before first", info(3, 0, 0, at(3, 8), at(3, 4)), 0.0, FteConfidence::low, "0%"},
        // The clocks go forward on 31 March in the test zone: from then on the 24-hour steps land at
        // 11:00, so Friday 5 April 11:00 is after the last activity and the span has 9 working days.
        {"across the change to summer time", info(10, 0, 0, at(3, 25), at(4, 5)), 1.0, FteConfidence::medium, "100%"},
    };
    for (const Case& c : cases) {
        const ContributorFteEstimate estimate = CapacityService::estimateFteFromActivity(c.contributor);
        EXPECT_DOUBLE_EQ(estimate.fte(), c.fte) << c.name;
        EXPECT_EQ(estimate.confidence(), c.confidence) << c.name;
        EXPECT_EQ(estimate.ftePercent(), c.percent) << c.name;
    }
    // 5 commits over 9 days is 0.555..., shown as 0.6 exactly as a tenth.
    EXPECT_EQ(CapacityService::estimateFteFromActivity(info(5, 0, 0, at(3, 4), at(3, 14))).fte(), 0.6);
}

TEST_F(CapacityTest, TheProvidersFollowTheSelectedWorkspace)
{
    ProviderContainer container{{databaseProvider.overrideWithValue(database)}};
    const auto summary = [&] {
        // The planning repository arrives first; the figures that rest on it follow.
        async::waitFor(container.future(planningRepositoryEntityProvider));
        async::waitFor(container.future(teamMembersProvider));
        async::waitFor(container.future(capacitySnapshotsProvider));
        async::waitFor(container.future(pointsPerFteDayProvider));
        return container.read(capacitySummaryProvider);
    };
    EXPECT_EQ(summary(),
              CapacitySummary(
                  {.activeMemberCount = 0, .totalFte = 0.0, .pointsPerFteDay = 0.0, .completedSnapshotCount = 0}));

    async::waitFor(service->upsertTeamMember("w1", "ada", std::nullopt, 1.0, true));
    async::waitFor(service->upsertTeamMember("w1", "bob", std::nullopt, 0.5, true));
    async::waitFor(service->upsertTeamMember("w1", "cy", std::nullopt, 1.0, false));
    PlanningDataRepository planning(database);
    const PlanningRepositoryEntity repository =
        async::waitFor(planning.createPlanningRepository("acme/plan", "acme", "plan", "w1"));
    snapshot("done", repository.id(), 12, 4.0, clock.now().addDays(-1));
    snapshot("running", repository.id(), 3, 2.0, clock.now().addDays(3));

    container.notifier(selectedWorkspaceIdProvider)->set(QString("w1"));
    EXPECT_EQ(summary(),
              CapacitySummary(
                  {.activeMemberCount = 2, .totalFte = 1.5, .pointsPerFteDay = 2.5, .completedSnapshotCount = 1}));
    EXPECT_EQ(async::waitFor(container.future(capacitySnapshotsProvider)).size(), 2);

    // A workspace without a planning repository: members, but no snapshots and no rate.
    async::waitFor(service->upsertTeamMember("w2", "dee", std::nullopt, 0.8, true));
    container.notifier(selectedWorkspaceIdProvider)->set(QString("w2"));
    EXPECT_EQ(summary(),
              CapacitySummary(
                  {.activeMemberCount = 1, .totalFte = 0.8, .pointsPerFteDay = 0.0, .completedSnapshotCount = 0}));
}

TEST_F(CapacityTest, TheTeamMembersFollowEveryWriteToTheTeamTable)
{
    ProviderContainer container{{databaseProvider.overrideWithValue(database)}};
    container.notifier(selectedWorkspaceIdProvider)->set(QString("w1"));
    // The capacity indicator's way in: a listener of the summary.
    Subscription shown = container.listen(capacitySummaryProvider, [](const CapacitySummary&) {});
    const auto team = [&](qint64 active, double fte) {
        return waitUntil([&] {
            const CapacitySummary s = container.read(capacitySummaryProvider);
            return s.activeMemberCount() == active && s.totalFte() == fte;
        });
    };
    ASSERT_TRUE(team(0, 0.0));

    async::waitFor(service->upsertTeamMember("w1", "ada", std::nullopt, 1.0, true));
    EXPECT_TRUE(team(1, 1.0)) << "added";
    async::waitFor(service->upsertTeamMember("w1", "ada", QString("Ada"), 0.5, true, member("ada").id()));
    EXPECT_TRUE(team(1, 0.5)) << "edited";
    async::waitFor(service->addTeamMembersFromActivities("w1", {discovered("bob", std::nullopt)}));
    EXPECT_TRUE(team(2, 1.5)) << "discovered";
    async::waitFor(service->deleteTeamMember(member("ada").id()));
    EXPECT_TRUE(team(1, 1.0)) << "removed";
    // Another workspace's team is not this one's.
    async::waitFor(service->upsertTeamMember("w2", "cy", std::nullopt, 1.0, true));
    async::waitFor(service->upsertTeamMember("w1", "dee", std::nullopt, 0.25, true));
    EXPECT_TRUE(team(2, 1.25));

    // The demo data writes its team of eight into the demo workspace once that is selected.
    container.notifier(selectedWorkspaceIdProvider)->set(QString(demo_seeds::kWorkspaceId));
    ASSERT_TRUE(team(0, 0.0));
    async::waitFor(container.notifier(demoProvider)->generateDemoData());
    ASSERT_FALSE(container.read(demoProvider).error());
    EXPECT_TRUE(waitUntil([&] { return container.read(capacitySummaryProvider).activeMemberCount() > 0; }));
    // The demo's rows arrive all at once, and the reads they set off (and the reads those set off)
    // are still on their way: they are handed back while the container is still there to take them.
    database->executor().settle();
}

TEST(CapacitySummaryFrom, InputsThatLoadOrFailCountAsEmpty)
{
    const TeamMemberEntity active(
        {.id = "m", .workspaceId = "w", .githubLogin = "ada", .defaultFtePerDay = 1.0, .isActive = true});
    const auto members = AsyncValue<QList<TeamMemberEntity>>::data({active});
    const auto failed = AsyncValue<double>::error(std::make_exception_ptr(std::runtime_error("x")));
    const auto reloading = AsyncValue<QList<TeamMemberEntity>>::loading().withPrevious(members);
    const auto none = AsyncValue<QList<CapacitySnapshotEntity>>::loading();

    const CapacitySummary settled = capacitySummaryFrom(members, none, AsyncValue<double>::data(1.5));
    EXPECT_EQ(settled.activeMemberCount(), 1);
    EXPECT_EQ(settled.pointsPerFteDay(), 1.5);
    EXPECT_EQ(capacitySummaryFrom(reloading, none, failed),
              CapacitySummary(
                  {.activeMemberCount = 0, .totalFte = 0.0, .pointsPerFteDay = 0.0, .completedSnapshotCount = 0}));
}
