// Upgrades of files written by earlier versions. Each file is built here by raw SQL in the shape
// that version had, with a few rows, then opened once.
#include "core/database/database.h"
#include "sqlite_fixture.h"
#include "support/temp_documents.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrune;
using kestrune::test::run;

namespace {

// Gives the table in its present shape, so fileAtVersion() may use it only for tables whose old
// shape doesn't matter to the upgrade. An unknown name throws, so a misspelt table stops the test
// instead of leaving a gap in the file.
QString createOf(const QString& table)
{
    for (const TableInfo* info : AppDatabase::allTableInfos())
        if (info->tableName() == table)
            return info->createStatement() + ";\n";
    throw std::logic_error("unknown table");
}

// Names come in declaration order, and the tests compare whole lists, so a column in the wrong
// position fails as well as a missing one.
QStringList declaredColumns(const QString& table)
{
    for (const TableInfo* info : AppDatabase::allTableInfos())
        if (info->tableName() == table) {
            QStringList names;
            for (const ColumnInfo& c : info->columns())
                names << c.sqlName;
            return names;
        }
    throw std::logic_error("unknown table");
}

// The text SQLite keeps for a table created by our own statement.
QString storedCreateOf(const QString& table)
{
    // Cuts off the ";\n" that createOf() appends. SQLite keeps the statement without its semicolon
    // and without IF NOT EXISTS, so both must go before the texts can be compared.
    QString text = createOf(table).chopped(2);
    return text.replace("CREATE TABLE IF NOT EXISTS", "CREATE TABLE");
}

// A file as version `version` left it: the tables of that version in their shape then, and rows.
QString fileAtVersion(int version, bool epicsAsView = false)
{
    // The blocks are cumulative: a file of version 4 gets the blocks for 2, 3 and 4 on top of the
    // tables of version 1. Their order matters, since the ALTER statements need the tables created
    // further up.
    QString sql;
    for (const char* t : {"workspaces", "repositories", "repository_scores", "insights", "commits", "branches",
                          "pull_requests", "contributors"})
        sql += createOf(t);
    sql += "INSERT INTO workspaces (id, name, created_at) VALUES ('w1', 'One', 1);\n"
           "INSERT INTO repositories (id, workspace_id, github_id, name, full_name, url) "
           "VALUES ('r1', 'w1', 7, 'api', 'acme/api', 'https://example.test/acme/api');\n";
    // These two tables are spelled out because createOf() would already include the columns that
    // later steps add, and the upgrade would then have nothing to do.
    if (version >= 2) {
        sql += "CREATE TABLE planning_repositories (id TEXT NOT NULL, workspace_id TEXT NOT NULL REFERENCES "
               "workspaces (id), repository_id TEXT NULL, last_parsed_at INTEGER NULL, PRIMARY KEY (id));\n"
               "CREATE TABLE milestones (id TEXT NOT NULL, planning_repo_id TEXT NOT NULL REFERENCES "
               "planning_repositories (id), issue_number INTEGER NOT NULL, title TEXT NOT NULL, commit_date INTEGER "
               "NULL, target_date INTEGER NULL, owner TEXT NULL, state TEXT NOT NULL DEFAULT 'active', "
               "parse_warnings TEXT NULL, PRIMARY KEY (id));\n";
        sql += createOf("velocity_snapshots") + createOf("slippage_risks");
        sql += "INSERT INTO planning_repositories (id, workspace_id, repository_id) VALUES ('p1', 'w1', '');\n"
               "INSERT INTO milestones (id, planning_repo_id, issue_number, title) VALUES ('m1', 'p1', 3, 'M1');\n"
               "INSERT INTO slippage_risks (id, milestone_id, risk_type, severity, title, explanation, "
               "detected_at) VALUES ('s1', 'm1', 'blocked', 'error', 'T', 'E', 5);\n";
        // Before version 5, issue_references has no section column, and an epics table still
        // exists. The stored rows let the tests see that the step to 5 replaces the first and
        // drops the second.
        if (version < 5) {
            sql += "CREATE TABLE issue_references (id TEXT NOT NULL PRIMARY KEY, milestone_id TEXT NOT NULL, "
                   "repo_owner TEXT NOT NULL, repo_name TEXT NOT NULL, issue_number INTEGER NOT NULL);\n"
                   "INSERT INTO issue_references VALUES ('i1', 'm1', 'acme', 'api', 12);\n";
            sql += epicsAsView ? "CREATE VIEW epics AS SELECT 1 AS id;\n"
                               : "CREATE TABLE epics (id TEXT PRIMARY KEY, title TEXT);\n"
                                 "INSERT INTO epics VALUES ('e1', 'Old epic');\n";
        } else {
            sql += createOf("issue_references") +
                   "INSERT INTO issue_references (id, milestone_id, section, repo_owner, repo_name, issue_number) "
                   "VALUES ('i1', 'm1', 'must', 'acme', 'api', 12);\n";
        }
    }
    // Added by ALTER TABLE rather than written into the CREATE above, so the columns land at the
    // end of the table, as they do in an upgraded file.
    if (version >= 3)
        for (const char* c : {"owner", "name", "full_name", "project_id"})
            sql += QString("ALTER TABLE planning_repositories ADD COLUMN %1 TEXT;\n").arg(c);
    if (version >= 4) {
        for (const char* t : {"team_members", "team_availability", "repo_workstreams", "issue_activities",
                              "capacity_snapshots", "planning_config"})
            sql += createOf(t);
        sql += "INSERT INTO team_members (id, workspace_id, github_login) VALUES ('t1', 'w1', 'ada');\n";
    }
    // Declared with a default but without NOT NULL, so the two counts stay nullable in files that
    // went through this step.
    if (version >= 6)
        sql += "ALTER TABLE milestones ADD COLUMN initial_must_count INTEGER DEFAULT 0;\n"
               "ALTER TABLE milestones ADD COLUMN initial_must_points INTEGER DEFAULT 0;\n"
               "ALTER TABLE milestones ADD COLUMN baseline_captured_at INTEGER;\n";
    if (version >= 7)
        sql += createOf("productboard_configs") + createOf("productboard_milestone_links");
    sql += QString("PRAGMA user_version = %1;\n").arg(version);
    return sql;
}

// SQLite appends added columns, so an upgraded table lists its original columns first and the
// later ones in the order of the steps. That is why this list is used instead of
// declaredColumns().
const QStringList kUpgradedPlanningRepositoryColumns = {"id",    "workspace_id", "repository_id", "last_parsed_at",
                                                        "owner", "name",         "full_name",     "project_id"};
// The last two columns are in none of the files built above, not even at version 7, so they must
// come from the step to 8.
const QStringList kUpgradedMilestoneColumns = {
    "id",    "planning_repo_id", "issue_number",       "title",         "commit_date",
    "target_date", "owner",      "state",              "parse_warnings", "initial_must_count",
    "initial_must_points",       "baseline_captured_at", "description", "estimated_start_date"};

struct UpgradeCase {
    int from;
    bool issueReferencesKept;  // below 5 the table is replaced by an empty one
    bool baselineNullable;     // columns added by the step to 6 stay nullable
};

// Has no state of its own; it just carries the case to the TEST_P body.
class Upgrade : public ::testing::TestWithParam<UpgradeCase> {};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

TEST_P(Upgrade, BringsTheFileToTheCurrentShapeAndKeepsItsRows)
{
    const UpgradeCase c = GetParam();
    test::TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    test::execSql(path, fileAtVersion(c.from));

    AppDatabase db;
    // The database opens with its first statement, so this line runs the whole upgrade. The rows
    // are read now, before m2 is inserted further down, so they hold just the milestone that came
    // from the old file.
    const auto milestoneRows = run(db.selectRaw("SELECT * FROM milestones"));

    EXPECT_EQ(test::userVersionOf(path), 8);
    // The tables must match exactly, not just include the expected ones, so a leftover such as the
    // old epics table fails here too.
    QStringList expectedTables;
    for (const TableDescriptor* t : db.allSchemaEntities())
        expectedTables << t->actualTableName();
    EXPECT_EQ(sorted(test::tablesOf(path)), sorted(expectedTables));

    for (const QString& table : expectedTables) {
        // The column order of these two depends on the starting version, so they are checked
        // separately below.
        if (table == "planning_repositories" || table == "milestones")
            continue;
        EXPECT_EQ(test::columnsOf(path, table), declaredColumns(table)) << table.toStdString();
    }
    if (c.from == 1) {
        // The step to 2 created both tables whole: no column was added afterwards.
        EXPECT_EQ(test::tableSqlOf(path, "planning_repositories"), storedCreateOf("planning_repositories"));
        EXPECT_EQ(test::tableSqlOf(path, "milestones"), storedCreateOf("milestones"));
    } else {
        EXPECT_EQ(test::columnsOf(path, "planning_repositories"), kUpgradedPlanningRepositoryColumns);
        EXPECT_EQ(test::columnsOf(path, "milestones"), kUpgradedMilestoneColumns);
    }
    // The shape reads as type, nullability and default. Only a file from version 1 gets NOT NULL,
    // because its milestones table is created whole in today's form.
    const QString baselineShape = c.baselineNullable ? "INTEGER NULL 0" : "INTEGER NOT NULL 0";
    EXPECT_EQ(test::columnShape(path, "milestones", "initial_must_count"), baselineShape);
    EXPECT_EQ(test::columnShape(path, "milestones", "initial_must_points"), baselineShape);

    EXPECT_EQ(test::rowCount(path, "workspaces"), 1);
    EXPECT_EQ(test::rowCount(path, "repositories"), 1);
    // A file of version 1 has no planning tables and so no rows to keep; its issueReferencesKept
    // value is not read.
    if (c.from >= 2) {
        EXPECT_EQ(test::rowCount(path, "planning_repositories"), 1);
        EXPECT_EQ(test::rowCount(path, "slippage_risks"), 1);
        EXPECT_EQ(test::rowCount(path, "issue_references"), c.issueReferencesKept ? 1 : 0);
        // The milestone stored before the upgrade reads through the row mapping with the new columns.
        const auto milestones = mapRows(db.milestones(), milestoneRows);
        ASSERT_EQ(milestones.size(), 1u);
        EXPECT_EQ(milestones[0].id, "m1");
        EXPECT_EQ(milestones[0].initialMustCount, 0);
        EXPECT_EQ(milestones[0].initialMustPoints, 0);
        EXPECT_EQ(milestones[0].baselineCapturedAt, std::nullopt);
        EXPECT_EQ(milestones[0].description, std::nullopt);
        EXPECT_EQ(milestones[0].state, "active");
    }
    // team_members exists in the built files from version 4 on, so earlier ones have no row to
    // look for.
    if (c.from >= 4) {
        EXPECT_EQ(test::rowCount(path, "team_members"), 1);
    }

    // A milestone written after the upgrade without its baseline gets the defaults.
    run(db.insertInto(db.milestones(), MilestonesCompanion{.id = QString("m2"),
                                                           .planningRepoId = QString("p1"),
                                                           .issueNumber = qint64(4),
                                                           .title = QString("M2")}));
    // Selects by id because files from version 2 on also hold m1. The zeros must come from the
    // column defaults, which both the nullable and the NOT NULL shape have to supply.
    const auto fresh = mapRows(db.milestones(), run(db.selectRaw("SELECT * FROM milestones WHERE id = ?", {QString("m2")})));
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].initialMustCount, 0);
    EXPECT_EQ(fresh[0].initialMustPoints, 0);
}

// The starting version becomes the test's name, such as Version4, so two cases with the same
// version would clash.
INSTANTIATE_TEST_SUITE_P(FromEachEarlierVersion, Upgrade,
                         ::testing::Values(UpgradeCase{1, true, false}, UpgradeCase{2, false, true},
                                           UpgradeCase{4, false, true}, UpgradeCase{5, true, true},
                                           UpgradeCase{7, true, true}),
                         [](const auto& info) { return "Version" + std::to_string(info.param.from); });

TEST(UpgradeFailure, AFailedStepKeepsTheVersionAndTheNextOpeningCompletes)
{
    test::TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    // "DROP TABLE IF EXISTS epics" of the step to 5 fails on a view of that name.
    test::execSql(path, fileAtVersion(2, /*epicsAsView=*/true));
    {
        // The inner scope closes this database before the file is inspected and changed from
        // outside. Construction sits outside the try because the upgrade runs with the first
        // statement, not here.
        AppDatabase db;
        try {
            run(db.selectRaw("SELECT 1"));
            FAIL() << "the upgrade should fail";
        } catch (const SqliteError& e) {
            // SQLite refuses to drop a view with DROP TABLE and names DROP VIEW in its message,
            // which shows that the upgrade stopped at the intended statement and not somewhere
            // else.
            EXPECT_TRUE(e.message().contains("DROP VIEW")) << e.what();
        }
        // A second statement on the same object must fail too: a database whose upgrade failed may
        // not be used as if it were open.
        EXPECT_THROW(run(db.selectRaw("SELECT 1")), SqliteError);
    }
    // The version stays at 2 although steps 3 and 4 left their changes behind, so the next opening
    // repeats them and they have to cope with columns and tables that already exist.
    EXPECT_EQ(test::userVersionOf(path), 2);
    // What ran before the failure stays: the columns of step 3, the tables of step 4.
    EXPECT_EQ(test::columnsOf(path, "planning_repositories"), kUpgradedPlanningRepositoryColumns);
    EXPECT_TRUE(test::tablesOf(path).contains("planning_config"));
    // The old row is still there, so the failed step had not yet replaced the table.
    EXPECT_EQ(test::rowCount(path, "issue_references"), 1);

    // Removes the obstacle; with nothing named epics left, DROP TABLE IF EXISTS passes.
    test::execSql(path, "DROP VIEW epics;");
    {
        AppDatabase db;
        run(db.selectRaw("SELECT 1"));
    }
    EXPECT_EQ(test::userVersionOf(path), 8);
    // Repeated steps skipped what was already there.
    EXPECT_EQ(test::columnsOf(path, "planning_repositories"), kUpgradedPlanningRepositoryColumns);
    EXPECT_EQ(test::columnsOf(path, "milestones"), kUpgradedMilestoneColumns);
    // Now the step to 5 has gone through and put an empty table in place of the old one, while the
    // milestone below must survive.
    EXPECT_EQ(test::rowCount(path, "issue_references"), 0);
    EXPECT_EQ(test::rowCount(path, "milestones"), 1);
}

TEST(RowMapping, ANullInANotNullColumnFailsTheWholeRead)
{
    test::TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    // Version 5 is chosen because the step to 6 then adds initial_must_count as a nullable column.
    // In a newly created table the UPDATE below would be refused by SQLite itself.
    test::execSql(path, fileAtVersion(5));
    AppDatabase db;
    run(db.insertInto(db.milestones(), MilestonesCompanion{.id = QString("m2"),
                                                           .planningRepoId = QString("p1"),
                                                           .issueNumber = qint64(4),
                                                           .title = QString("M2")}));
    // The upgraded column admits NULL; the row type does not.
    run(db.runRaw("UPDATE milestones SET initial_must_count = NULL WHERE id = ?", {QString("m1")}));
    // Descending order puts the intact m2 first and the broken m1 second, so the read must fail
    // even after a row that maps without trouble.
    const auto rows = run(db.selectRaw("SELECT * FROM milestones ORDER BY id DESC"));
    ASSERT_EQ(rows.size(), 2u);
    try {
        (void)mapRows(db.milestones(), rows);
        FAIL() << "the read should fail";
    } catch (const DatabaseError& e) {
        // The whole message is compared, so it has to name both the column and the table.
        EXPECT_EQ(e.message(), "Cannot read column \"initial_must_count\" of table \"milestones\": unexpected NULL in "
                               "a NOT NULL column");
    }
}
