// Emptying tables through the typed layer: one table's rows, and every table at once in one
// transaction, after which every open watch shows its empty result.
#include "db_fixtures.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// One row in each of the 21 tables, through the named operations.
void fillEveryTable(AppDatabase& db)
{
    // Parents come before the rows that name them: "w1" is used by the repository, the insight and
    // the planning repository, and "r1" by the score, commit, branch, pull request and
    // contributor.
    run(db.insertWorkspace(workspaceRow("w1")));
    run(db.insertRepository(repositoryRow("r1", "w1")));
    run(db.upsertRepositoryScore(
        {.repositoryId = QString("r1"), .dimension = QString("risk"), .score = 0.4, .calculatedAt = qint64(1)}));
    run(db.insertInsight(insightRow("i1", "w1", 2)));
    run(db.insertCommits({commitRow("c1", "r1", 1)}));
    run(db.insertBranches({{.name = QString("main"), .repositoryId = QString("r1")}}));
    run(db.insertPullRequests({{.number = qint64(1),
                                .repositoryId = QString("r1"),
                                .title = QString("T"),
                                .state = QString("open"),
                                .author = QString("ada"),
                                .createdAt = qint64(1),
                                .updatedAt = qint64(1)}}));
    run(db.insertContributors({{.login = QString("ada"), .repositoryId = QString("r1"), .contributions = qint64(3)}}));
    // The planning rows form a chain: "p1" belongs to "w1", "m1" to "p1", and the issue reference,
    // the slippage risk and the Productboard link to "m1".
    run(db.insertPlanningRepository(planningRepoRow("p1", "w1")));
    run(db.upsertMilestone(milestoneRow("m1", "p1")));
    run(db.upsertIssueReference(referenceRow("ref1", "m1")));
    run(db.upsertVelocitySnapshot({.id = QString("v1"),
                                   .planningRepoId = QString("p1"),
                                   .iterationId = QString("it"),
                                   .iterationName = QString("S"),
                                   .startDate = qint64(1),
                                   .endDate = qint64(2)}));
    run(db.upsertSlippageRisk(riskRow("k1", "m1", "info")));
    run(db.upsertTeamMember({.id = QString("t1"), .workspaceId = QString("w1"), .githubLogin = QString("ada")}));
    run(db.upsertTeamAvailability({.id = QString("a1"),
                                   .teamMemberId = QString("t1"),
                                   .iterationId = QString("it"),
                                   .availableDays = qint64(3)}));
    run(db.upsertRepoWorkstream({.id = QString("rw1"),
                                 .workspaceId = QString("w1"),
                                 .repoOwner = QString("octo"),
                                 .repoName = QString("repo"),
                                 .workstream = QString("backend")}));
    // Hangs on "ref1", the issue reference added above, which makes it the deepest row of the
    // chain: w1, p1, m1, ref1, act1.
    run(db.upsertIssueActivity({.id = QString("act1"),
                                .issueReferenceId = QString("ref1"),
                                .activityType = QString("review"),
                                .actorLogin = QString("ada"),
                                .activityDate = qint64(1)}));
    run(db.upsertCapacitySnapshot({.id = QString("cap1"),
                                   .planningRepoId = QString("p1"),
                                   .iterationId = QString("it"),
                                   .iterationName = QString("S"),
                                   .startDate = qint64(1),
                                   .endDate = qint64(2)}));
    run(db.upsertPlanningConfig({.id = QString("config_w1"), .workspaceId = QString("w1")}));
    run(db.upsertProductboardConfig({.id = QString("pb1"), .workspaceId = QString("w1"), .apiToken = QString("")}));
    run(db.upsertProductboardLink({.id = QString("l1"),
                                   .milestoneId = QString("m1"),
                                   .pbSubFeatureId = QString("sf"),
                                   .pbFeatureId = QString("f"),
                                   .lastSyncedAt = qint64(1),
                                   .syncStatus = QString("synced")}));
}

// Rows per table, in creation order.
std::vector<int> rowCounts(AppDatabase& db)
{
    std::vector<int> counts;
    // The position in the result is the table's position in the schema, which lets a test change
    // the expectation for one table by its index.
    for (const TableDescriptor* table : db.allSchemaEntities()) {
        // COUNT(*) gives one row with one integer also for an empty table, so both `at(0)` calls
        // find something. The count goes through raw SQL and doesn't depend on the typed queries.
        const auto rows = run(db.selectRaw(QString("SELECT COUNT(*) FROM \"%1\"").arg(table->actualTableName())));
        counts.push_back(static_cast<int>(std::get<qint64>(rows.at(0).values().at(0))));
    }
    return counts;
}

}  // namespace

TEST(ClearAllData, EmptiesAll21TablesAndEveryOpenWatchDeliversAnEmptyResult)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    fillEveryTable(db);
    // Proves that the emptying below has something to remove in each table. It also guards the
    // fill: a table added to the schema without a row above makes the list longer than 21, or
    // leaves a 0 in it.
    ASSERT_EQ(rowCounts(db), std::vector<int>(21, 1));

    Recorder<std::vector<Workspace>> workspaces(db.watchAllWorkspaces());
    Recorder<std::vector<Repository>> repositories(db.watchRepositoriesByWorkspace("w1"));
    Recorder<std::vector<Insight>> insights(db.watchInsightsByWorkspace("w1"));
    Recorder<std::optional<PlanningRepository>> planningRepo(db.watchPlanningRepositoryByWorkspace("w1"));
    Recorder<std::vector<Milestone>> milestones(db.watchMilestonesByPlanningRepo("p1"));
    Recorder<std::vector<VelocitySnapshot>> velocity(db.watchVelocitySnapshotsByPlanningRepo("p1"));
    Recorder<std::vector<Commit>> commits(db.watchRows(db.commits(), Query()));
    // This watch has no rows before or after the clearing, yet a second event is expected of it
    // below: the result is delivered again even though it is the same.
    Recorder<std::vector<Repository>> alreadyEmpty(db.watchRepositoriesByWorkspace("nobody"));
    // The first results have to arrive before anything is deleted. Otherwise a watch could run its
    // first query on the emptied table, and its second event would not come from the clearing.
    ASSERT_TRUE(workspaces.waitFor(1));
    ASSERT_TRUE(repositories.waitFor(1));
    ASSERT_TRUE(insights.waitFor(1));
    ASSERT_TRUE(planningRepo.waitFor(1));
    ASSERT_TRUE(milestones.waitFor(1));
    ASSERT_TRUE(velocity.waitFor(1));
    ASSERT_TRUE(commits.waitFor(1));
    ASSERT_TRUE(alreadyEmpty.waitFor(1));
    EXPECT_EQ(insights.lastData().size(), 1u);
    // A raw delete leaves the insight watch behind; clearing must still bring it to empty.
    run(db.runRaw("DELETE FROM insights"));

    // The insights table holds no rows by now, so its delete removes nothing. The watch on it must
    // be told all the same, which a notification based on the number of removed rows would miss.
    run(db.clearAllData());
    EXPECT_EQ(rowCounts(db), std::vector<int>(21, 0));

    // The order of these waits doesn't matter: a recorder that already has its second event
    // returns at once, and the others keep the event loop running until theirs comes.
    ASSERT_TRUE(workspaces.waitFor(2));
    ASSERT_TRUE(repositories.waitFor(2));
    ASSERT_TRUE(insights.waitFor(2));
    ASSERT_TRUE(planningRepo.waitFor(2));
    ASSERT_TRUE(milestones.waitFor(2));
    ASSERT_TRUE(velocity.waitFor(2));
    ASSERT_TRUE(commits.waitFor(2));
    ASSERT_TRUE(alreadyEmpty.waitFor(2));
    EXPECT_TRUE(workspaces.lastData().empty());
    EXPECT_TRUE(repositories.lastData().empty());
    EXPECT_TRUE(insights.lastData().empty());
    // There are two levels of optional here. The outer one tells a data event from an error event
    // and must be filled before `lastData()` reads it; the inner one is the row, which must be
    // gone.
    ASSERT_TRUE(planningRepo.events().back().data.has_value());
    EXPECT_FALSE(planningRepo.lastData().has_value());
    EXPECT_TRUE(milestones.lastData().empty());
    EXPECT_TRUE(velocity.lastData().empty());
    EXPECT_TRUE(commits.lastData().empty());
    EXPECT_TRUE(alreadyEmpty.lastData().empty());

    // The database goes on as before.
    run(db.insertWorkspace(workspaceRow("w2")));
    // A third event shows that the watch is still subscribed after the clearing. It holds one row,
    // "w2", because "w1" was removed.
    ASSERT_TRUE(workspaces.waitFor(3));
    EXPECT_EQ(workspaces.lastData().size(), 1u);
}

TEST(ClearAllData, IsOneTransactionAFailureKeepsEveryRow)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    fillEveryTable(db);
    Recorder<std::vector<Workspace>> workspaces(db.watchAllWorkspaces());
    ASSERT_TRUE(workspaces.waitFor(1));
    // A table late in the order refuses its delete after the earlier ones were emptied.
    run(db.runRaw("CREATE TRIGGER keep_links BEFORE DELETE ON productboard_milestone_links "
                  "BEGIN SELECT RAISE(ABORT, 'kept by test'); END"));
    // RAISE(ABORT) undoes just the statement that hit the trigger. The rows deleted by the earlier
    // statements come back because the whole transaction is rolled back.
    EXPECT_THROW(run(db.clearAllData()), SqliteError);
    EXPECT_EQ(rowCounts(db), std::vector<int>(21, 1));
    // Gives an event caused by the failed clearing the time to arrive. Without this the count
    // could still be 1 merely because it was read too early.
    drain(db);
    EXPECT_EQ(workspaces.count(), 1u);
}

TEST(DeleteAllRows, EmptiesOneTableAndNotifiesOnlyWhenItRemovedRows)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    fillEveryTable(db);
    // With a second workspace the delete must return 2, so the result is shown to be a number of
    // rows and not just a sign of success.
    run(db.insertWorkspace(workspaceRow("w2")));
    Recorder<std::vector<Workspace>> workspaces(db.watchAllWorkspaces());
    Recorder<std::vector<Repository>> repositories(db.watchRepositoriesByWorkspace("w1"));
    ASSERT_TRUE(workspaces.waitFor(1));
    ASSERT_TRUE(repositories.waitFor(1));

    EXPECT_EQ(run(db.deleteAllRows(db.workspaces())), 2);
    ASSERT_TRUE(workspaces.waitFor(2));
    EXPECT_TRUE(workspaces.lastData().empty());
    // The table is already empty, so nothing is removed and no event may follow: after the drain
    // the recorder still has two, the first result and the one from the delete before.
    EXPECT_EQ(run(db.deleteAllRows(db.workspaces())), 0);
    drain(db);
    EXPECT_EQ(workspaces.count(), 2u);
    EXPECT_EQ(repositories.count(), 1u) << "another table's watch is not told";

    std::vector<int> expected(21, 1);
    // Workspaces are first in the schema's order. The other 20 tables keep their row, also "r1",
    // whose workspace is gone: the delete neither cascades nor is refused because of rows that
    // refer to it.
    expected[0] = 0;
    EXPECT_EQ(rowCounts(db), expected);
}
