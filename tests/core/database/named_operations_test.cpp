// The named reads: their conditions and orderings, single-or-null reads over two rows, what a
// fresh insert stores for absent columns, and stored enumeration names handed over unchanged.
#include "db_fixtures.h"
#include "support/temp_documents.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Stores rows through the insert and upsert methods of AppDatabase, reads them back through its
// named reads, and compares contents, order and failures. Each test declares a TempDocuments
// before its AppDatabase, so the database is destroyed before the folder object it depends on. The
// database methods give tasks, and run waits for one to finish, so statements take effect in the
// order they are written. Rows are built by helpers or by companions with a few fields named; a
// field left out of a companion is absent, which is different from null. Most checks add a row
// that the read has to leave out, so a missing condition shows up as well as a wrong order.
qint64 firstOf(int month)
{
    // The time is nine in the morning in the machine's local zone, so the number itself varies
    // between machines. The tests depend just on a later month giving a larger number.
    return QDateTime(QDate(2025, month, 1), QTime(9, 0)).toMSecsSinceEpoch();
}

}  // namespace

// Repository r1 gets 150 commits with times 1000 to 1149, more than the read gives back, so the
// test sees both the limit and which end of the list is cut off.
TEST(Ordering, TheNewestHundredOf150CommitsNewestFirst)
{
    TempDocuments docs;
    AppDatabase db;
    std::vector<CommitsCompanion> batch;
    // Stored out of time order, so that neither insertion order nor rowid gives the answer.
    for (int i = 0; i < 150; ++i) {
        // 37 and 150 have no common factor, so the product modulo 150 hits every number from 0 to
        // 149 exactly once. The sequence starts 0, 37, 74, 111, 148, 35.
        const int at = (i * 37) % 150;
        batch.push_back(commitRow(QString("sha%1").arg(at), "r1", 1000 + at));
    }
    // This commit is later than the other 150 but belongs to r2. Without the repository condition
    // it would take the first place.
    batch.push_back(commitRow("other", "r2", 99999));
    run(db.insertCommits(batch));

    const auto commits = run(db.getCommitsByRepository("r1"));
    // An assertion that stops the test, because front and back below need a list that is not
    // empty.
    ASSERT_EQ(commits.size(), 100u);
    // Position 0 must hold 1149 and position 99 must hold 1050. The cast keeps the subtraction
    // signed, like the stored times.
    for (std::size_t i = 0; i < commits.size(); ++i)
        EXPECT_EQ(commits[i].committedAt, 1000 + 149 - qint64(i)) << "position " << i;
    EXPECT_EQ(commits.front().sha, "sha149");
    // The hundredth newest has time 1149 - 99 = 1050, and its name carries the same offset, 50.
    EXPECT_EQ(commits.back().sha, "sha50");
}

// Records the SQL text while the named read runs, then asks SQLite for the query plan of that same
// text. A copy of the statement kept in the test could drift away from the real one.
TEST(Ordering, TheNewestCommitsReadSearchesItsRepositorysRowsByIndexWithoutSorting)
{
    TempDocuments docs;
    AppDatabase db;
    run(db.insertCommits({commitRow("a", "r1", 1), commitRow("b", "r2", 2)}));
    // The statement the read itself runs, as SQLite was given it.
    QStringList texts;
    // The hook has to sit on the connection the read uses, so it is installed through the
    // database's own executor. The callback keeps a pointer to the local texts, so it must be
    // removed again before that list goes out of scope.
    run(db.executor().submit<void>([&texts](SqliteFile& file) {
        // With this mask SQLite calls back when a prepared statement starts to run, and passes the
        // statement as the third argument.
        sqlite3_trace_v2(
            file.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void*) {
                // sqlite3_sql gives the text with its placeholders still in it, not the bound
                // values, so the text can be prepared and bound a second time below.
                static_cast<QStringList*>(context)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
                return 0;
            },
            &texts);
    }));
    ASSERT_EQ(run(db.getCommitsByRepository("r1")).size(), 1u);
    // A zero mask and a null callback switch tracing off. This comes before the plan query, which
    // would otherwise be appended to texts too.
    run(db.executor().submit<void>([](SqliteFile& file) { sqlite3_trace_v2(file.handle(), 0, nullptr, nullptr); }));
    // Exactly one entry means the read ran a single statement, and makes it certain that front
    // below is the one to explain.
    ASSERT_EQ(texts.size(), 1);

    QStringList plan;
    // The two values fill the placeholders in order: the repository, then the limit of 100. Column
    // 3 of a plan row is its readable detail text.
    for (const SqlRow& row : run(db.selectRaw("EXPLAIN QUERY PLAN " + texts.front(), {QString("r1"), qint64(100)})))
        plan << std::get<QString>(row.values().at(3));
    const QString shown = plan.join(" | ");
    // SEARCH with an equality on repository_id means the index narrows the rows to one repository;
    // a walk through the whole table would be reported as SCAN.
    EXPECT_TRUE(shown.contains("SEARCH commits USING INDEX commits_repository_id_committed_at (repository_id=?)"))
        << shown.toStdString();
    // SQLite names a temporary B-tree in the plan when it has to sort rows itself. Its absence
    // shows that the order comes from the index.
    EXPECT_FALSE(shown.contains("TEMP B-TREE")) << shown.toStdString();
}

// One database serves all the reads, each on its own table. Rows go in out of the expected order,
// so insertion order cannot pass for sorting.
TEST(Ordering, EveryOrderedReadSortsByItsColumn)
{
    TempDocuments docs;
    AppDatabase db;

    // Risks by the severity name as text: error < info < warning.
    run(db.upsertSlippageRisks(
        {riskRow("warn", "m1", "warning"), riskRow("err", "m1", "error"), riskRow("inf", "m1", "info")}));
    // Belongs to another milestone; a read without that condition would show "error" twice.
    run(db.upsertSlippageRisk(riskRow("elsewhere", "m2", "error")));
    EXPECT_EQ(fieldOf(run(db.getSlippageRisksByMilestone("m1")), &SlippageRisk::severity),
              QStringList({"error", "info", "warning"}));

    // Milestones without a commit date first, then by commit date ascending.
    run(db.upsertMilestone(milestoneRow("march", "p1", firstOf(3))));
    // No date is passed here. SQLite sorts NULL before any value in ascending order, which puts
    // this row first.
    run(db.upsertMilestone(milestoneRow("undated", "p1")));
    run(db.upsertMilestone(milestoneRow("february", "p1", firstOf(2))));
    // January in another planning repository: it would come before both dated rows if the read did
    // not filter.
    run(db.upsertMilestone(milestoneRow("other-repo", "p2", firstOf(1))));
    EXPECT_EQ(fieldOf(run(db.getMilestonesByPlanningRepo("p1")), &Milestone::id),
              QStringList({"undated", "february", "march"}));

    // Insights by severity number, highest first; dismissed ones and other workspaces left out.
    run(db.insertInsight(insightRow("high-a", "w1", 3)));
    run(db.insertInsight(insightRow("low", "w1", 1)));
    run(db.insertInsight(insightRow("critical", "w1", 4)));
    run(db.insertInsight(insightRow("high-b", "w1", 3)));
    auto dismissed = insightRow("dismissed", "w1", 4);
    // At severity 4 this row would share the top with "critical" if dismissed insights were not
    // left out.
    dismissed.isDismissed = true;
    run(db.insertInsight(dismissed));
    run(db.insertInsight(insightRow("foreign", "w2", 4)));
    const auto insights = run(db.getInsightsByWorkspace("w1"));
    ASSERT_EQ(insights.size(), 4u);
    EXPECT_EQ(insights[0].id, "critical");
    // Equal severities come in no defined order among themselves.
    QStringList high{insights[1].id, insights[2].id};
    // Sorting the two names makes the comparison hold whichever of the equal rows came first.
    high.sort();
    EXPECT_EQ(high, QStringList({"high-a", "high-b"}));
    EXPECT_EQ(insights[3].id, "low");

    // Velocity and capacity snapshots oldest first.
    for (int month : {3, 1, 2}) {
        // The month is part of the id, so the expected order reads as it1, it2, it3 although March
        // is stored first.
        const QString id = QString("it%1").arg(month);
        run(db.upsertVelocitySnapshot({.id = id,
                                       .planningRepoId = QString("p1"),
                                       .iterationId = id,
                                       .iterationName = id,
                                       .startDate = firstOf(month),
                                       .endDate = firstOf(month) + 1}));
        run(db.upsertCapacitySnapshot({.id = id,
                                       .planningRepoId = QString("p1"),
                                       .iterationId = id,
                                       .iterationName = id,
                                       .startDate = firstOf(month),
                                       .endDate = firstOf(month) + 1}));
    }
    EXPECT_EQ(fieldOf(run(db.getVelocitySnapshotsByPlanningRepo("p1")), &VelocitySnapshot::id),
              QStringList({"it1", "it2", "it3"}));
    EXPECT_EQ(fieldOf(run(db.getCapacitySnapshotsByPlanningRepo("p1")), &CapacitySnapshot::id),
              QStringList({"it1", "it2", "it3"}));

    // Activities newest first, also when the older one was stored last.
    auto activity = [](const QString& id, qint64 at) {
        return IssueActivitiesCompanion{.id = id,
                                        .issueReferenceId = QString("ref1"),
                                        .activityType = QString("commit"),
                                        .actorLogin = QString("ada"),
                                        .activityDate = at};
    };
    // Across the batch and the single upsert the rows arrive as 20, 10, 30, which is neither the
    // expected order nor its reverse.
    run(db.upsertIssueActivities({activity("newer", 20), activity("older", 10)}));
    run(db.upsertIssueActivity(activity("newest", 30)));
    EXPECT_EQ(fieldOf(run(db.getIssueActivitiesByReference("ref1")), &IssueActivity::id),
              QStringList({"newest", "newer", "older"}));

    // Contributors by contributions, most first.
    auto contributor = [](const QString& login, qint64 contributions) {
        return ContributorsCompanion{.login = login, .repositoryId = QString("r1"), .contributions = contributions};
    };
    // The counts 2, 50 and 9 also tell numbers from text: compared as text, 9 would come before 50
    // and "some" would lead.
    run(db.insertContributors({contributor("few", 2), contributor("many", 50), contributor("some", 9)}));
    EXPECT_EQ(fieldOf(run(db.getContributorsByRepository("r1")), &Contributor::login),
              QStringList({"many", "some", "few"}));
}

// Runs the same three steps for each read: no row gives null, one row gives a value, and a second
// matching row makes the read fail.
TEST(SingleOrNull, EveryOneOfThemGivesNullForNoRowAndFailsForTwo)
{
    // The reads return different row types. Hiding them behind two functions with fixed signatures
    // lets one loop handle every case.
    struct Case {
        const char* name;
        // Just the id varies between calls. The fields the read looks at stay the same, so a
        // second call adds another match instead of replacing the first.
        std::function<QCoro::Task<>(AppDatabase&, const QString& id)> insertMatching;
        std::function<QCoro::Task<bool>(AppDatabase&)> read;  // true when a row came back
    };
    // Reduces an optional row of any type to whether it holds one. The task is taken by value, so
    // the coroutine owns it for as long as it is suspended.
    auto present = [](auto task) -> QCoro::Task<bool> {
        const auto row = co_await std::move(task);
        co_return row.has_value();
    };
    // Waits for an insert and drops its result, so inserts with different result types fit the one
    // signature in Case.
    auto discard = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
    const std::vector<Case> cases{
        {"planning repository by workspace",
         [=](AppDatabase& db, const QString& id) {
             return discard(db.insertPlanningRepository(planningRepoRow(id, "w1")));
         },
         [=](AppDatabase& db) { return present(db.getPlanningRepositoryByWorkspace("w1")); }},
        {"team member by login",
         [=](AppDatabase& db, const QString& id) {
             return discard(
                 db.upsertTeamMember({.id = id, .workspaceId = QString("w1"), .githubLogin = QString("ada")}));
         },
         [=](AppDatabase& db) { return present(db.getTeamMemberByLogin("w1", "ada")); }},
        {"planning config by workspace",
         [=](AppDatabase& db, const QString& id) {
             return discard(db.upsertPlanningConfig({.id = id, .workspaceId = QString("w1")}));
         },
         [=](AppDatabase& db) { return present(db.getPlanningConfigByWorkspace("w1")); }},
        {"Productboard config by workspace",
         [=](AppDatabase& db, const QString& id) {
             return discard(
                 db.upsertProductboardConfig({.id = id, .workspaceId = QString("w1"), .apiToken = QString("")}));
         },
         [=](AppDatabase& db) { return present(db.getProductboardConfigByWorkspace("w1")); }},
        {"Productboard link by milestone",
         [=](AppDatabase& db, const QString& id) {
             return discard(db.upsertProductboardLink({.id = id,
                                                       .milestoneId = QString("m1"),
                                                       .pbSubFeatureId = QString("sf"),
                                                       .pbFeatureId = QString("f"),
                                                       .lastSyncedAt = qint64(1),
                                                       .syncStatus = QString("synced")}));
         },
         [=](AppDatabase& db) { return present(db.getProductboardLinkByMilestone("m1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for every case, so each one starts with an empty database.
        TempDocuments docs;
        AppDatabase db;
        EXPECT_FALSE(run(c.read(db)));
        run(c.insertMatching(db, "first"));
        EXPECT_TRUE(run(c.read(db)));
        run(c.insertMatching(db, "second"));
        // The task is handed over without waiting for it, so that its failure can be turned into
        // text. Two matches must be reported, not settled by picking one of the rows.
        EXPECT_EQ(failureOf(c.read(db)), "Too many elements");
    }
}

// Lookups by id and by login compare letter case, and the login lookup must match the workspace as
// well.
TEST(SingleOrNull, ReadsByKeyAndByLoginMatchExactly)
{
    TempDocuments docs;
    AppDatabase db;
    run(db.insertWorkspace(workspaceRow("w1")));
    EXPECT_EQ(run(db.getWorkspaceById("w1"))->name, "Workspace");
    EXPECT_FALSE(run(db.getWorkspaceById("W1")));
    run(db.upsertTeamMember({.id = QString("t1"), .workspaceId = QString("w1"), .githubLogin = QString("Ada")}));
    EXPECT_FALSE(run(db.getTeamMemberByLogin("w1", "ada"))) << "letter case counts";
    EXPECT_FALSE(run(db.getTeamMemberByLogin("w2", "Ada")));
    EXPECT_EQ(run(db.getTeamMemberByLogin("w1", "Ada"))->id, "t1");
    // A delete gives the number of rows removed. An unknown id is no failure, it just counts as 0.
    EXPECT_EQ(run(db.deleteTeamMember("missing")), 0);
    EXPECT_EQ(run(db.deleteTeamMember("t1")), 1);
    EXPECT_TRUE(run(db.getTeamMembersByWorkspace("w1")).empty());
    EXPECT_FALSE(run(db.getProductboardLinkByMilestone("never-pushed")));
}

// Names just a few columns in each companion and checks what the others hold after storing.
// Columns with a default get it, nullable ones without a default become null, and a required one
// without a default is refused.
TEST(Defaults, AFreshInsertStoresTheDeclaredDefaultsForAbsentColumns)
{
    TempDocuments docs;
    AppDatabase db;
    // The two checks below mean something only while repositoryRow leaves the branch and the sync
    // status absent.
    run(db.insertRepository(repositoryRow("r1", "w1")));
    const auto repository = run(db.getRepositoryById("r1"));
    EXPECT_EQ(repository->defaultBranch, "main");
    EXPECT_EQ(repository->syncStatus, "pending");

    run(db.upsertTeamMember({.id = QString("t1"), .workspaceId = QString("w1"), .githubLogin = QString("ada")}));
    const auto member = run(db.getTeamMemberByLogin("w1", "ada"));
    EXPECT_EQ(member->displayName, std::nullopt);
    EXPECT_EQ(member->avatarUrl, std::nullopt);
    EXPECT_EQ(member->defaultFtePerDay, 1.0);
    EXPECT_TRUE(member->isActive);

    run(db.upsertPlanningConfig({.id = QString("config_w1"), .workspaceId = QString("w1")}));
    const auto config = run(db.getPlanningConfigByWorkspace("w1"));
    EXPECT_EQ(config->sprintLengthDays, 10);
    // An exact comparison works here because SQLite keeps a REAL as an eight-byte double, the same
    // form as this literal.
    EXPECT_EQ(config->focusFactor, 0.8);
    EXPECT_EQ(config->velocityWindowIterations, 3);
    EXPECT_EQ(config->doneStatuses, "Done,Closed");

    run(db.upsertCapacitySnapshot({.id = QString("c1"),
                                   .planningRepoId = QString("p1"),
                                   .iterationId = QString("it"),
                                   .iterationName = QString("Sprint"),
                                   .startDate = qint64(1),
                                   .endDate = qint64(2)}));
    // The row is copied out of a temporary list, so it stays valid after this statement. With no
    // row, at throws instead of reading past the end.
    const auto snapshot = run(db.getCapacitySnapshotsByPlanningRepo("p1")).at(0);
    for (qint64 points : {snapshot.completedPoints, snapshot.plannedPoints, snapshot.frontendPoints,
                          snapshot.backendPoints, snapshot.platformPoints, snapshot.sharedPoints})
        EXPECT_EQ(points, 0);
    EXPECT_EQ(snapshot.totalFteDays, 0.0);
    EXPECT_EQ(snapshot.pointsPerFteDay, 0.0);

    run(db.upsertIssueReference(referenceRow("ref1", "m1")));
    EXPECT_FALSE(run(db.getIssueReferencesByMilestone("m1")).at(0).isBlocked);

    // Availability: the ratio has a default, the days do not.
    auto availability = TeamAvailabilityCompanion{
        .id = QString("a1"), .teamMemberId = QString("t1"), .iterationId = QString("it"), .availableDays = qint64(4)};
    run(db.upsertTeamAvailability(availability));
    // Read by raw SQL to see the stored column itself. The expected value is a real 1.0, not an
    // integer 1.
    EXPECT_EQ(run(db.selectRaw("SELECT fte_ratio FROM team_availability")).at(0).values().at(0), SqlValue(1.0));
    // Row a1 already exists with 4 days, yet the upsert without them is refused: the companion has
    // to be complete enough for an insert even when it would end as an update.
    availability.availableDays = Value<qint64>::absent();
    EXPECT_THROW(run(db.upsertTeamAvailability(availability)), IntegrityError);
}

// Deleting a milestone does not cascade. Rows that carry its id stay readable by that id and need
// a delete of their own.
TEST(Deletes, AMilestoneDeleteLeavesItsReferencesRisksAndLink)
{
    TempDocuments docs;
    AppDatabase db;
    run(db.upsertMilestone(milestoneRow("m1", "p1")));
    run(db.upsertIssueReferences({referenceRow("ref1", "m1")}));
    run(db.upsertSlippageRisk(riskRow("k1", "m1", "error")));
    EXPECT_EQ(run(db.deleteMilestone("m1")), 1);
    // The second delete finds nothing and gives 0, so repeating it does no harm.
    EXPECT_EQ(run(db.deleteMilestone("m1")), 0);
    EXPECT_FALSE(run(db.getMilestoneById("m1")));
    EXPECT_EQ(run(db.getIssueReferencesByMilestone("m1")).size(), 1u);
    EXPECT_EQ(run(db.getSlippageRisksByMilestone("m1")).size(), 1u);
    EXPECT_EQ(run(db.deleteIssueReferencesByMilestone("m1")), 1);
    EXPECT_TRUE(run(db.getIssueReferencesByMilestone("m1")).empty());
}

TEST(EnumerationColumns, StoredNamesComeBackAsTheyAreWhateverTheyHold)
{
    // The services map names to their enumerations, with a fallback of their own for names they do
    // not know; a read never fails on such a name.
    TempDocuments docs;
    AppDatabase db;
    run(db.upsertSlippageRisk(riskRow("k1", "m1", "catastrophic")));
    auto milestone = milestoneRow("m1", "p1");
    // Replaces the state chosen by the helper, so the row goes through the normal upsert with a
    // name of the test's own.
    milestone.state = QString("paused");
    run(db.upsertMilestone(milestone));
    auto reference = referenceRow("ref1", "m1");
    reference.section = QString("maybe");
    reference.state = QString("reopened");
    run(db.upsertIssueReference(reference));
    run(db.upsertRepoWorkstream({.id = QString("rw1"),
                                 .workspaceId = QString("w1"),
                                 .repoOwner = QString("o"),
                                 .repoName = QString("n"),
                                 .workstream = QString("data")}));

    EXPECT_EQ(run(db.getSlippageRisksByMilestone("m1")).at(0).severity, "catastrophic");
    EXPECT_EQ(run(db.getMilestoneById("m1"))->state, "paused");
    const auto stored = run(db.getIssueReferencesByMilestone("m1")).at(0);
    EXPECT_EQ(stored.section, "maybe");
    EXPECT_EQ(stored.state, QString("reopened"));
    EXPECT_EQ(run(db.getRepoWorkstreamsByWorkspace("w1")).at(0).workstream, "data");
}

// Shows the difference between two kinds of empty field in an upsert: a present null overwrites
// the stored value, while an absent field leaves it alone.
TEST(ProductboardRows, ASecondSaveKeepsTheIdAndWhatItLeavesOut)
{
    TempDocuments docs;
    AppDatabase db;
    run(db.upsertProductboardConfig(
        {.id = QString("cfg"), .workspaceId = QString("w1"), .apiToken = QString(""), .productId = QString("prod")}));
    // Sets a column that neither companion names, so that the second save has something to
    // preserve.
    run(db.runRaw("UPDATE productboard_configs SET last_synced_at = 77"));
    // An empty optional counts as present and null, so productId is cleared from "prod".
    // lastSyncedAt is not mentioned at all and therefore keeps 77.
    run(db.upsertProductboardConfig({.id = QString("cfg"),
                                     .workspaceId = QString("w1"),
                                     .apiToken = QString(""),
                                     .productId = std::optional<QString>(),
                                     .productName = std::optional<QString>(),
                                     .defaultFeatureId = std::optional<QString>(),
                                     .defaultFeatureName = std::optional<QString>()}));
    const auto config = run(db.getProductboardConfigByWorkspace("w1"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->id, "cfg");
    EXPECT_EQ(config->productId, std::nullopt);
    EXPECT_EQ(config->lastSyncedAt, 77);
}
