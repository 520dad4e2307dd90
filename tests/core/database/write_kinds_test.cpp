// The write kinds: upserts (absent columns kept, present ones overwritten, the written row's rowid
// on both branches), whole-row and partial updates, batches and replacements as all-or-nothing
// transactions, and SQLite's own refusals.
#include "db_fixtures.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Gives -1 when no row has the key, a value an upsert's result would not match by accident, since
// SQLite hands out positive rowids by default. Table and column names are pasted in because SQL
// cannot bind identifiers; the key itself is bound. The query must give a 64-bit integer first, as
// `std::get` throws on another alternative.
qint64 rowidOf(AppDatabase& db, const QString& table, const QString& keyColumn, const QString& key)
{
    // `arg` with two strings fills both places in one pass, so a `%` inside the first text is not
    // taken for a placeholder.
    const auto rows = run(db.selectRaw(QString("SELECT rowid FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}));
    return rows.empty() ? -1 : std::get<qint64>(rows.front().values().front());
}

// Makes SQLite refuse the insert of one row of a table: the engine fails inside the statement,
// after the integrity check let the companion through.
void refuseInsertOf(AppDatabase& db, const QString& table, const QString& keyColumn, const QString& key)
{
    // RAISE(ABORT) undoes just the statement that fired the trigger and leaves an open transaction
    // open. Rows written earlier in the same batch therefore vanish only if the writer rolls its
    // transaction back, which is what the callers test. The trigger is named after the table, for
    // example `refuse_commits`, so a table can hold one at a time and a test can drop it by that
    // name. The key is pasted between quotes and must not contain one.
    run(db.runRaw(QString("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                          "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                      .arg(table, keyColumn, key)));
}

}  // namespace

// Three states of a column are told apart: absent, present with a value, and present but null. The
// second write leaves `avatarUrl` and `isActive` out, gives `displayName` as an empty optional and
// `defaultFtePerDay` as 0.5, so one update shows all three.
TEST(Upsert, KeepsAbsentColumnsOverwritesPresentOnesAndAPresentNullClears)
{
    // Declared before the database, so it is destroyed after it: C++ destroys locals in reverse
    // order. Keep this order in the other tests too.
    TempDataFolder dataFolder;
    AppDatabase db;
    auto first = TeamMembersCompanion{.id = QString("t1"),
                                      .workspaceId = QString("w1"),
                                      .githubLogin = QString("ada"),
                                      .displayName = QString("Ada"),
                                      .avatarUrl = QString("https://avatars.example/ada")};
    run(db.upsertTeamMember(first));
    auto fresh = run(db.getTeamMemberByLogin("w1", "ada"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->defaultFtePerDay, 1.0) << "absent on a fresh insert: the default";
    EXPECT_TRUE(fresh->isActive);

    auto second = TeamMembersCompanion{.id = QString("t1"),
                                       .workspaceId = QString("w1"),
                                       .githubLogin = QString("ada"),
                                       .displayName = std::optional<QString>(),
                                       .defaultFtePerDay = 0.5};
    run(db.upsertTeamMember(second));
    const auto members = run(db.getTeamMembersByWorkspace("w1"));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].displayName, std::nullopt) << "present null writes NULL";
    EXPECT_EQ(members[0].avatarUrl, QString("https://avatars.example/ada")) << "absent keeps the stored value";
    EXPECT_EQ(members[0].defaultFtePerDay, 0.5);
    EXPECT_TRUE(members[0].isActive);

    // A required column is demanded even when the row exists.
    auto incomplete = TeamMembersCompanion{.id = QString("t1"), .workspaceId = QString("w1")};
    EXPECT_THROW(run(db.upsertTeamMember(incomplete)), IntegrityError);
}

// SQLite's last insert rowid does not move when an upsert takes its update branch. A writer that
// simply returned it would pass for a fresh row and give the wrong row's id for an overwritten
// one.
TEST(Upsert, GivesTheWrittenRowsRowidOnTheUpdateBranchToo)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    const qint64 first = run(db.upsertVelocitySnapshot({.id = QString("v1"),
                                                        .planningRepoId = QString("p1"),
                                                        .iterationId = QString("it1"),
                                                        .iterationName = QString("Sprint 1"),
                                                        .startDate = qint64(1),
                                                        .endDate = qint64(2)}));
    EXPECT_EQ(first, rowidOf(db, "velocity_snapshots", "id", "v1"));
    // Another row moves SQLite's last insert rowid on.
    const qint64 other = run(db.upsertVelocitySnapshot({.id = QString("v2"),
                                                        .planningRepoId = QString("p1"),
                                                        .iterationId = QString("it2"),
                                                        .iterationName = QString("Sprint 2"),
                                                        .startDate = qint64(3),
                                                        .endDate = qint64(4)}));
    // The guard that gives the later check its meaning: were both rowids equal, a stale last
    // insert rowid could not be told from the right one.
    ASSERT_NE(other, first);

    const qint64 again = run(db.upsertVelocitySnapshot({.id = QString("v1"),
                                                        .planningRepoId = QString("p1"),
                                                        .iterationId = QString("it1"),
                                                        .iterationName = QString("Sprint 1b"),
                                                        .startDate = qint64(1),
                                                        .endDate = qint64(2),
                                                        .velocity = 2.5}));
    // After v1 and v2 were inserted, the connection's last insert rowid is that of v2, so this
    // fails if the result comes from there instead of from the row that was overwritten.
    EXPECT_EQ(again, first);
    const auto snapshots = run(db.getVelocitySnapshotsByPlanningRepo("p1"));
    ASSERT_EQ(snapshots.size(), 2u) << "overwritten in place";
    EXPECT_EQ(snapshots[0].iterationName, "Sprint 1b");
    EXPECT_EQ(snapshots[0].velocity, 2.5);

    // The composite key of scores: a second run of the same pair overwrites all five columns.
    const qint64 score = run(db.upsertRepositoryScore({.repositoryId = QString("r1"),
                                                       .dimension = QString("activity"),
                                                       .score = 0.5,
                                                       .evidence = QString("[]"),
                                                       .calculatedAt = qint64(10)}));
    const qint64 rescore = run(db.upsertRepositoryScore({.repositoryId = QString("r1"),
                                                         .dimension = QString("activity"),
                                                         .score = 0.8,
                                                         .evidence = std::optional<QString>(),
                                                         .calculatedAt = qint64(20)}));
    // The conflict is on repository and dimension together. An unchanged rowid also shows that the
    // row was updated in place, not deleted and inserted again.
    EXPECT_EQ(rescore, score);
    const auto scores = run(db.getScoresForRepository("r1"));
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].score, 0.8);
    EXPECT_EQ(scores[0].evidence, std::nullopt);
    EXPECT_EQ(scores[0].calculatedAt, 20);
}

// A baseline is three columns that an ordinary write leaves absent. They start at 0, 0 and null,
// become 3, 13 and 500 with the second write, and have to survive the third, which changes title,
// state and commit date.
TEST(Upsert, AMilestoneKeepsItsBaselineUntilAWriteGivesOne)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    run(db.upsertMilestone(milestoneRow("m1", "p1")));
    auto stored = run(db.getMilestoneById("m1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->state, "active");
    EXPECT_EQ(stored->initialMustCount, 0);
    EXPECT_EQ(stored->initialMustPoints, 0);
    EXPECT_EQ(stored->baselineCapturedAt, std::nullopt);

    auto baseline = milestoneRow("m1", "p1");
    baseline.initialMustCount = qint64(3);
    baseline.initialMustPoints = qint64(13);
    baseline.baselineCapturedAt = std::optional<qint64>(500);
    run(db.upsertMilestone(baseline));

    // The counts have a default of 0, yet an upsert that leaves them out must not write it over
    // the stored 3 and 13. Defaults apply to absent columns on the insert branch; a whole-row
    // update treats them differently.
    auto rewrite = milestoneRow("m1", "p1", 777);
    rewrite.title = QString("Renamed");
    rewrite.state = QString("atRisk");
    run(db.upsertMilestone(rewrite));
    stored = run(db.getMilestoneById("m1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, "Renamed");
    EXPECT_EQ(stored->state, "atRisk");
    EXPECT_EQ(stored->commitDate, 777);
    EXPECT_EQ(stored->initialMustCount, 3);
    EXPECT_EQ(stored->initialMustPoints, 13);
    EXPECT_EQ(stored->baselineCapturedAt, 500);

    auto untitled = milestoneRow("m1", "p1");
    untitled.title = Value<QString>::absent();
    EXPECT_THROW(run(db.upsertMilestone(untitled)), IntegrityError);
    // The same companion is tried on both branches: first against the stored m1, then under an id
    // that has no row. The refusal must not depend on which one it would take, and the second try
    // must leave no row behind.
    untitled.id = QString("m-new");
    EXPECT_THROW(run(db.upsertMilestone(untitled)), IntegrityError);
    EXPECT_FALSE(run(db.getMilestoneById("m-new")));
}

// This is where a whole-row update departs from an upsert: an absent column with a default is
// reset to it, so "develop" goes back to "main" and "synced" to "pending". An absent column
// without a default keeps its value, as 55 does. Callers that want to keep a defaulted column have
// to give it.
TEST(WholeRowUpdate, WritesTheDefaultForAbsentColumnsThatHaveOneAndKeepsTheOthers)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    auto stored = repositoryRow("r1", "w1");
    stored.defaultBranch = QString("develop");
    stored.syncStatus = QString("synced");
    stored.lastParsedAt = std::optional<qint64>(55);
    stored.rawMetadata = QString("{\"id\": 7}");
    run(db.insertRepository(stored));

    auto rewrite = repositoryRow("r1", "w1");
    rewrite.name = QString("renamed");
    EXPECT_TRUE(run(db.updateRepository(rewrite)));
    const auto row = run(db.getRepositoryById("r1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "renamed");
    EXPECT_EQ(row->defaultBranch, "main");
    EXPECT_EQ(row->syncStatus, "pending");
    EXPECT_EQ(row->lastParsedAt, 55) << "no default: kept";
    EXPECT_EQ(row->rawMetadata, QString("{\"id\": 7}"));

    // The result tells whether a row was matched. An update of an unknown id is no error, and it
    // must not turn into an insert.
    EXPECT_FALSE(run(db.updateRepository(repositoryRow("missing", "w1"))));
    EXPECT_FALSE(run(db.getRepositoryById("missing")));

    // A companion that lacks a required column is refused before anything is written.
    run(db.insertWorkspace(workspaceRow("w1", "Before")));
    auto nameless = workspaceRow("w1");
    nameless.name = Value<QString>::absent();
    // Unlike the unknown id above, a missing required column throws and does not return false. The
    // name is read back to show that the stored row was left alone.
    EXPECT_THROW(run(db.updateWorkspace(nameless)), IntegrityError);
    EXPECT_EQ(run(db.getWorkspaceById("w1"))->name, "Before");

    auto synced = workspaceRow("w1", "Before");
    synced.lastSyncedAt = std::optional<qint64>(4242);
    EXPECT_TRUE(run(db.updateWorkspace(synced)));
    EXPECT_EQ(run(db.getWorkspaceById("w1"))->lastSyncedAt, 4242);
}

// The row is filled with values in neighbouring columns first, so that a partial update which also
// wrote its absent columns would show up as a lost owner, name or parse time.
TEST(PartialUpdate, WritesOnlyItsColumnsAndAnEmptyCompanionRunsNothing)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    auto full = planningRepoRow("p1", "w1");
    full.owner = QString("octo");
    full.name = QString("plans");
    full.fullName = QString("octo/plans");
    full.lastParsedAt = std::optional<qint64>(9);
    run(db.insertPlanningRepository(full));
    // The result is the number of rows changed. Setting the project and then clearing it shows
    // that `std::nullopt` is written as NULL here and not taken as "leave alone"; both calls hit
    // the one row.
    EXPECT_EQ(run(db.updatePlanningRepositoryProject("p1", QString("PVT_1"))), 1);
    EXPECT_EQ(run(db.updatePlanningRepositoryProject("p1", std::nullopt)), 1);
    const auto row = run(db.getPlanningRepoById("p1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->projectId, std::nullopt);
    EXPECT_EQ(row->owner, QString("octo"));
    EXPECT_EQ(row->name, QString("plans"));
    EXPECT_EQ(row->fullName, QString("octo/plans"));
    EXPECT_EQ(row->repositoryId, QString(""));
    EXPECT_EQ(row->lastParsedAt, 9);

    // Nothing present: no statement, nothing changed, whatever the filter.
    const auto& t = db.planningRepositories();
    // An UPDATE without a SET list is not valid SQL, so the empty companion has to be caught
    // before a statement is built. The table holds one row and the filter is empty, so a statement
    // that did run would have reported 1 and not 0.
    EXPECT_EQ(run(db.updateWhere(t, PlanningRepositoriesCompanion{}, Filter())), 0);
    EXPECT_EQ(run(db.getPlanningRepoById("p1"))->owner, QString("octo"));
}

// c1 and c2 are already inserted when c3 is refused, so an empty table afterwards proves a
// rollback of the whole list. Running the same batch again then proves that no transaction was
// left open and no statement left in a failed state.
TEST(Batch, AnEngineRefusalOfTheThirdRowLeavesNoneAndTheConnectionStaysUsable)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    refuseInsertOf(db, "commits", "sha", "c3");
    // Watches a table the test never writes. Its first result is awaited before the writes begin,
    // so any later increase of the count would have to come from a commit write wrongly announced
    // as a change of workspaces.
    Recorder<std::vector<Workspace>> unrelated(db.watchAllWorkspaces());
    ASSERT_TRUE(unrelated.waitFor(1));

    std::vector<CommitsCompanion> batch;
    for (int i = 1; i <= 5; ++i)
        batch.push_back(commitRow(QString("c%1").arg(i), "r1", i));
    // A plain try block in place of EXPECT_THROW, because the message is checked too: it shows
    // that the trigger refused the row and not some other constraint. FAIL leaves the test at once
    // if nothing is thrown.
    try {
        run(db.insertCommits(batch));
        FAIL() << "the batch should fail";
    } catch (const SqliteError& e) {
        EXPECT_TRUE(e.message().contains("refused by test")) << e.message().toStdString();
    }
    EXPECT_TRUE(run(db.getCommitsByRepository("r1")).empty());

    // The connection goes on: the same statements run again once the refusal is gone.
    run(db.runRaw("DROP TRIGGER refuse_commits"));
    run(db.insertCommits(batch));
    EXPECT_EQ(run(db.getCommitsByRepository("r1")).size(), 5u);

    // An integrity refusal anywhere in the list writes nothing of it.
    auto undated = commitRow("c9", "r1", 0);
    undated.committedAt = Value<qint64>::absent();
    // The faulty companion comes last, behind two good ones. Had the rows been written as they
    // were checked, c7 and c8 could have been left over and the count would be 7 and not 5.
    std::vector<CommitsCompanion> refused{commitRow("c7", "r1", 7), commitRow("c8", "r1", 8), undated};
    EXPECT_THROW(run(db.insertCommits(refused)), IntegrityError);
    EXPECT_EQ(run(db.getCommitsByRepository("r1")).size(), 5u);

    // Two companions of one key: the later one stays. An empty list writes nothing.
    auto later = commitRow("c1", "r1", 1);
    later.message = QString("Rewritten");
    // c1 is already stored and occurs twice in the list, so both companions take the update branch
    // in list order. The count stays at 5 and the second message wins.
    run(db.insertCommits({commitRow("c1", "r1", 1), later}));
    run(db.insertCommits({}));
    const auto commits = run(db.getCommitsByRepository("r1"));
    ASSERT_EQ(commits.size(), 5u);
    // c1 was written with 1, the lowest number of the five, and comes back last.
    EXPECT_EQ(commits.back().sha, "c1");
    EXPECT_EQ(commits.back().message, "Rewritten");
    // Drained before the count is read, so that a notice still on its way is counted and the check
    // cannot pass merely by being early.
    drain(db);
    EXPECT_EQ(unrelated.count(), 1u);
}

// The conflict key differs by table: branches and pull requests are told apart per repository,
// commits by their hash alone, activities by their id. A wrong key would show either as a
// duplicate row or as one repository overwriting another's.
TEST(Batch, EachBatchWriterUpsertsOnItsOwnKey)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    // Branch: (repository, name); the second write replaces the head and writes the rest.
    auto branch = BranchesCompanion{.name = QString("main"),
                                    .repositoryId = QString("r1"),
                                    .isDefault = true,
                                    .lastCommitSha = QString("aaa"),
                                    .lastCommitAt = std::optional<qint64>(5)};
    run(db.insertBranches({branch}));
    auto synced = BranchesCompanion{.name = QString("main"),
                                    .repositoryId = QString("r1"),
                                    .isDefault = false,
                                    .lastCommitSha = QString("bbb"),
                                    .lastCommitAt = std::optional<qint64>()};
    auto sameNameElsewhere = synced;
    sameNameElsewhere.repositoryId = QString("r2");
    // Both rows have the name "main" and go in one batch: the one for r1 overwrites the stored
    // branch, clearing the commit time 5 with a present null, and the one for r2 becomes a new
    // row.
    run(db.insertBranches({synced, sameNameElsewhere}));
    const auto branches = run(db.getBranchesByRepository("r1"));
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[0].lastCommitSha, QString("bbb"));
    EXPECT_FALSE(branches[0].isDefault);
    EXPECT_EQ(branches[0].lastCommitAt, std::nullopt);
    EXPECT_EQ(run(db.getBranchesByRepository("r2")).size(), 1u);

    // Pull request 7 in two repositories: two rows.
    auto pr = PullRequestsCompanion{.number = qint64(7),
                                    .repositoryId = QString("r1"),
                                    .title = QString("Fix"),
                                    .state = QString("open"),
                                    .author = QString("ada"),
                                    .createdAt = qint64(1),
                                    .updatedAt = qint64(2)};
    auto prElsewhere = pr;
    prElsewhere.repositoryId = QString("r2");
    run(db.insertPullRequests({pr, prElsewhere}));
    const auto prs = run(db.getPullRequestsByRepository("r1"));
    ASSERT_EQ(prs.size(), 1u);
    EXPECT_EQ(prs[0].additions, 0);
    EXPECT_EQ(run(db.getPullRequestsByRepository("r2")).size(), 1u);

    // One commit hash synced under A and then under B belongs to B alone.
    run(db.insertCommits({commitRow("shared", "A", 1)}));
    run(db.insertCommits({commitRow("shared", "B", 1)}));
    // The second write changes the repository of the one stored row, so the commit leaves A's
    // list. A caller that syncs forks sharing history will see this move.
    EXPECT_TRUE(run(db.getCommitsByRepository("A")).empty());
    EXPECT_EQ(fieldOf(run(db.getCommitsByRepository("B")), &Commit::sha), QStringList({"shared"}));

    // Activities: a later companion of the same id updates, a present null clears.
    auto activity = IssueActivitiesCompanion{.id = QString("a1"),
                                             .issueReferenceId = QString("ref1"),
                                             .activityType = QString("comment"),
                                             .actorLogin = QString("ada"),
                                             .activityDate = qint64(10),
                                             .details = QString("first words")};
    run(db.upsertIssueActivities({activity}));
    activity.details = std::optional<QString>();
    // Written by the batch writer and then by the single one; both have to conflict on the same
    // key for this to end as one row.
    run(db.upsertIssueActivity(activity));
    const auto activities = run(db.getIssueActivitiesByReference("ref1"));
    ASSERT_EQ(activities.size(), 1u);
    EXPECT_EQ(activities[0].details, std::nullopt);
}

// The rows of one batch need different SQL, since each names its present columns. The first and
// last share a set of columns with three other sets between them, so a statement kept from an
// earlier row must be matched to the right set again, with no binding left over.
TEST(Batch, EachRowWritesExactlyItsOwnPresentColumns)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    // Fills just the columns a team member must have. The id doubles as the login, which keeps the
    // logins distinct as well.
    const auto member = [](const char* id) {
        return TeamMembersCompanion{.id = QString(id), .workspaceId = QString("w1"), .githubLogin = QString(id)};
    };
    auto stored = member("t1");
    stored.displayName = QString("Ada");
    stored.avatarUrl = QString("ada.png");
    stored.defaultFtePerDay = 0.5;
    stored.isActive = false;
    run(db.upsertTeamMember(stored));

    // Rows that give different columns, in turn and again: a value must never land in a neighbour's
    // column, an absent one keeps the stored value (or takes the default), a present null clears.
    auto avatarOnly = member("t1");
    avatarOnly.avatarUrl = QString("new.png");
    auto nameAndFte = member("t2");
    nameAndFte.displayName = QString("Bob");
    nameAndFte.defaultFtePerDay = 0.25;
    auto nullNameInactive = member("t3");
    nullNameInactive.displayName = std::optional<QString>();
    nullNameInactive.avatarUrl = QString("c.png");
    nullNameInactive.isActive = false;
    auto clearName = member("t1");
    clearName.displayName = std::optional<QString>();
    auto avatarAgain = member("t4");
    avatarAgain.avatarUrl = QString("d.png");
    // t1 is hit twice: the first row changes its avatar and the fourth clears its name, so the
    // fourth must build on what the first wrote in the same batch.
    run(db.upsertAll(db.teamMembers(), {avatarOnly, nameAndFte, nullNameInactive, clearName, avatarAgain}));

    // Traced for t1: avatar from the first row, name cleared by the fourth, 0.5 and false kept
    // from the stored row. t2 to t4 are new, so what they leave out is NULL for name and avatar,
    // 1.0 for the daily share and true for active.
    const std::vector<TeamMember> expected{
        {"t1", "w1", "t1", std::nullopt, QString("new.png"), 0.5, false},
        {"t2", "w1", "t2", QString("Bob"), std::nullopt, 0.25, true},
        {"t3", "w1", "t3", std::nullopt, QString("c.png"), 1.0, false},
        {"t4", "w1", "t4", std::nullopt, QString("d.png"), 1.0, true},
    };
    EXPECT_EQ(mapRows(db.teamMembers(), run(db.selectRaw("SELECT * FROM team_members ORDER BY id"))), expected);
}

// Runs no statement: the database only supplies the table description. The batch path works from a
// bit mask of present columns and the single path from a column list, and both must produce the
// same text and the same arguments in the same order.
TEST(Batch, BindsEachRowWithTheTextAndValuesOfItsSingleUpsert)
{
    AppDatabase db;
    const auto& table = db.teamMembers();
    // The first and fourth have the same columns, which asks for one text twice with others in
    // between. The last has none at all. Companions without required columns are fine here,
    // because building the text does not run the integrity check.
    std::vector<TeamMembersCompanion> companions{
        {.id = QString("t1"), .workspaceId = QString("w1"), .githubLogin = QString("ada")},
        {.id = QString("t1"), .avatarUrl = std::optional<QString>(), .isActive = true},
        {.githubLogin = QString("ada"), .displayName = QString("Ada"), .defaultFtePerDay = 0.5},
        {.id = QString("t1"), .workspaceId = QString("w1"), .githubLogin = QString("ada")},
        {},
    };
    UpsertTexts texts(table.info(), "excluded");
    for (TeamMembersCompanion& companion : companions) {
        SCOPED_TRACE(companion.toString().toStdString());
        // Everything that reads the companion comes before `appendValues`, which is called on an
        // rvalue and may move the texts out. Building the expected statement after it could
        // compare against emptied values.
        const SqlStatement single = upsertStatement(table.info(), companion.toColumns(), "excluded", false);
        const quint64 present = companion.presentColumns();
        EXPECT_EQ(texts.text(present), single.sql);
        std::vector<SqlValue> values;
        std::move(companion).appendValues(values);
        EXPECT_EQ(values, single.arguments);
    }
    // With no columns there is nothing to list and nothing to update, and SQLite accepts no empty
    // column list, hence the DEFAULT VALUES form without a conflict clause.
    EXPECT_EQ(texts.text(0), "INSERT INTO \"team_members\" DEFAULT VALUES");
    // The lowest bit is the first column in table order. 0b1001001 sets bits 0, 3 and 6, which are
    // id, display_name and is_active in the order id, workspace, login, name, avatar, share,
    // active. "excluded" is SQLite's name for the row that could not be inserted.
    EXPECT_EQ(texts.text(0b1001001),
              "INSERT INTO \"team_members\" (\"id\", \"display_name\", \"is_active\") VALUES (?, ?, ?) "
              "ON CONFLICT (\"id\") DO UPDATE SET \"id\" = \"excluded\".\"id\", "
              "\"display_name\" = \"excluded\".\"display_name\", \"is_active\" = \"excluded\".\"is_active\"");
}

TEST(Replace, AMilestonesReferencesAreReplacedAtomicallyWithOneNotice)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    run(db.upsertIssueReferences(
        {referenceRow("r1", "m1", 1), referenceRow("r2", "m1", 2), referenceRow("r9", "m2", 9)}));
    Recorder<std::vector<IssueReference>> watch(db.watchRows(db.issueReferences(), Query()));
    ASSERT_TRUE(watch.waitFor(1));

    // r2 is both among the old references and among the new ones, so the delete has to come before
    // the inserts. r1 goes, r3 arrives, and r9 belongs to m2 and must not be touched.
    run(db.replaceIssueReferencesByMilestone("m1", {referenceRow("r3", "m1", 3), referenceRow("r2", "m1", 22)}));
    ASSERT_TRUE(watch.waitFor(2));
    drain(db);
    // A second notice would mean that watchers could see the milestone between the delete and the
    // new rows.
    EXPECT_EQ(watch.count(), 2u) << "one notice for the delete and the upserts together";
    EXPECT_EQ(fieldOf(run(db.getIssueReferencesByMilestone("m1")), &IssueReference::id, true),
              QStringList({"r2", "r3"}));
    EXPECT_EQ(fieldOf(run(db.getIssueReferencesByMilestone("m2")), &IssueReference::id), QStringList({"r9"}));

    // A refusal by the engine keeps the old references, and so does a refused companion.
    refuseInsertOf(db, "issue_references", "id", "bad");
    // r4 is a good row ahead of the bad one, so the rollback has to drop it as well as keep r2 and
    // r3.
    EXPECT_THROW(run(db.replaceIssueReferencesByMilestone("m1", {referenceRow("r4", "m1"), referenceRow("bad", "m1")})),
                 SqliteError);
    auto incomplete = referenceRow("r5", "m1");
    incomplete.section = Value<QString>::absent();
    EXPECT_THROW(run(db.replaceIssueReferencesByMilestone("m1", {referenceRow("r4", "m1"), incomplete})),
                 IntegrityError);
    EXPECT_EQ(fieldOf(run(db.getIssueReferencesByMilestone("m1")), &IssueReference::id, true),
              QStringList({"r2", "r3"}));
    drain(db);
    // Still 2 after two failed replacements: a write that is rolled back must not wake the
    // watchers.
    EXPECT_EQ(watch.count(), 2u);

    // Replacing with nothing empties the milestone.
    run(db.replaceIssueReferencesByMilestone("m1", {}));
    EXPECT_TRUE(run(db.getIssueReferencesByMilestone("m1")).empty());
    // Here the delete is the only change, and it still has to be announced.
    ASSERT_TRUE(watch.waitFor(3));
}

TEST(Replace, AMilestonesRisksAreReplacedAtomically)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    run(db.upsertSlippageRisks({riskRow("k1", "m1", "warning"), riskRow("k2", "m2", "info")}));
    run(db.replaceSlippageRisksByMilestone("m1", {riskRow("k3", "m1", "error"), riskRow("k4", "m1", "info")}));
    EXPECT_EQ(fieldOf(run(db.getSlippageRisksByMilestone("m1")), &SlippageRisk::id), QStringList({"k3", "k4"}));

    refuseInsertOf(db, "slippage_risks", "id", "bad");
    // The replacement consists of the refused row alone, so losing k3 and k4 here would mean that
    // the delete had been committed separately.
    EXPECT_THROW(run(db.replaceSlippageRisksByMilestone("m1", {riskRow("bad", "m1", "error")})), SqliteError);
    EXPECT_EQ(fieldOf(run(db.getSlippageRisksByMilestone("m1")), &SlippageRisk::id), QStringList({"k3", "k4"}));
    EXPECT_EQ(fieldOf(run(db.getSlippageRisksByMilestone("m2")), &SlippageRisk::id), QStringList({"k2"}));

    // The two-step form the planning engine also has: delete, then a batch.
    EXPECT_EQ(run(db.deleteSlippageRisksByMilestone("m1")), 2);
    EXPECT_EQ(run(db.deleteSlippageRisksByMilestone("m1")), 0);
    run(db.upsertSlippageRisks({}));
    EXPECT_TRUE(run(db.getSlippageRisksByMilestone("m1")).empty());
}

// The upsert resolves conflicts on the id alone. A fresh id with a stored workspace, owner and
// repository name misses that clause and runs into the table's unique key, which must surface as
// an error and not overwrite rw1.
TEST(UniqueKey, AWorkstreamUnderAFreshIdForAStoredRepositoryFailsWithTheExtendedCode)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    auto mapping = RepoWorkstreamsCompanion{.id = QString("rw1"),
                                            .workspaceId = QString("w1"),
                                            .repoOwner = QString("octo"),
                                            .repoName = QString("app"),
                                            .workstream = QString("frontend")};
    run(db.upsertRepoWorkstream(mapping));
    Recorder<std::vector<RepoWorkstream>> watch(db.watchRows(db.repoWorkstreams(), Query()));
    ASSERT_TRUE(watch.waitFor(1));

    auto clash = mapping;
    clash.id = QString("rw2");
    clash.workstream = QString("backend");
    try {
        run(db.upsertRepoWorkstream(clash));
        FAIL() << "the unique key must refuse the row";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.resultCode(), SQLITE_CONSTRAINT);
        // The extended code carries the primary one in its low byte: 2067 is 8 * 256 + 19, and 19
        // is SQLITE_CONSTRAINT. It tells a unique key from the other constraints, which share the
        // 19.
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    auto rows = run(db.getRepoWorkstreamsByWorkspace("w1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "rw1");
    EXPECT_EQ(rows[0].workstream, "frontend");
    drain(db);
    EXPECT_EQ(watch.count(), 1u) << "a failed write names no table";

    // Under the stored id the workstream changes; another workspace or a different case is
    // another key.
    auto change = mapping;
    change.workstream = QString("platform");
    // The id is stored, so this takes the update branch, and a row does not clash with its own
    // unique key.
    run(db.upsertRepoWorkstream(change));
    auto elsewhere = clash;
    elsewhere.workspaceId = QString("w2");
    run(db.upsertRepoWorkstream(elsewhere));
    auto otherCase = clash;
    // A new id is needed because rw2 was just stored under w2. Upserting rw2 again with w1 would
    // move that row and leave w2 empty. "App" beside "app" is accepted because the key compares
    // case exactly.
    otherCase.id = QString("rw3");
    otherCase.repoName = QString("App");
    run(db.upsertRepoWorkstream(otherCase));
    EXPECT_EQ(fieldOf(run(db.getRepoWorkstreamsByWorkspace("w1")), &RepoWorkstream::workstream, true),
              QStringList({"backend", "platform"}));
    EXPECT_EQ(run(db.getRepoWorkstreamsByWorkspace("w2")).size(), 1u);

    EXPECT_EQ(run(db.deleteRepoWorkstream("missing")), 0);
    EXPECT_EQ(run(db.deleteRepoWorkstream("rw1")), 1);
}

// The texts cover what a conversion tends to lose: an empty text, characters of two, three and
// four bytes, a pair of UTF-16 units for the rocket, and 5000 characters that become 10000 bytes.
TEST(BoundText, EveryTextComesBackAsItWasWrittenAndIsStoredAsUtf8)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    // Joined from parts because a C string literal would end at the NUL. The text comes back whole
    // only if its length is passed along and not found by searching for the terminator.
    const QString withNul = QString("before") + QChar(u'\0') + QString("after");
    const QStringList texts{"",
                            "plain",
                            QString::fromUtf8("Zoë"),
                            QString::fromUtf8("日本語のテキスト"),
                            QString::fromUtf8("rocket 🚀 launch"),
                            withNul,
                            QString(5000, QChar(u'ß'))};
    for (int i = 0; i < texts.size(); ++i) {
        // The id is not plain ASCII either, so the bound key of the lookup is tested together with
        // the stored name.
        const QString id = QString::fromUtf8("id-ü-%1").arg(i);
        run(db.insertWorkspace(workspaceRow(id, texts[i])));
        const auto row = run(db.getWorkspaceById(id));
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->name, texts[i]) << i;
    }
    // Several texts of one statement each keep their own bytes, in a batch as well.
    run(db.insertCommits({{.sha = QString::fromUtf8("ä1"),
                           .repositoryId = QString("r1"),
                           .author = QString::fromUtf8("Jürgen"),
                           .message = QString::fromUtf8("Größe 🚀"),
                           .committedAt = qint64(1)}}));
    const auto commit = run(db.getCommitsByRepository("r1")).at(0);
    EXPECT_EQ(commit.sha, QString::fromUtf8("ä1"));
    EXPECT_EQ(commit.author, QString::fromUtf8("Jürgen"));
    EXPECT_EQ(commit.message, QString::fromUtf8("Größe 🚀"));
    // Reading a text back cannot reveal an encoding that is wrong in both directions, so the
    // stored bytes are checked. id-ü-2 holds the text at index 2, "Zoë": 5A and 6F for the two
    // letters, then C3 AB for ë in UTF-8, where Latin-1 would have a single EB.
    const auto hex = run(db.selectRaw("SELECT hex(name) FROM workspaces WHERE id = ?", {QString::fromUtf8("id-ü-2")}));
    EXPECT_EQ(hex.at(0).values().at(0), SqlValue(QString("5A6FC3AB")));
}
