// Upgrades of files written by earlier versions. Each file is built from the frozen schema of its
// version, with a few rows, then opened once.
#include "core/database/database.h"
#include "sqlite_fixture.h"
#include "support/temp_documents.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <optional>

using namespace kestrune;
using kestrune::test::run;

namespace {

// The text comes from today's declarations and ends with ";\n", so several results can be joined
// into one script. storedCreateOf cuts off exactly those two characters. A name that is not
// declared throws, so a misspelt table fails the test instead of comparing empty text.
QString createOf(const QString& table)
{
    for (const TableInfo* info : AppDatabase::allTableInfos())
        if (info->tableName() == table)
            return info->createStatement() + ";\n";
    throw std::logic_error("unknown table");
}

// The names keep the order of declaration, which matters because the upgrade test compares them
// with a file's columns position by position.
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
    // chopped(2) removes the ";\n" that createOf appends, since SQLite does not keep the
    // terminator in sqlite_master.
    QString text = createOf(table).chopped(2);
    // SQLite also drops IF NOT EXISTS when it stores the statement but leaves the rest of the text
    // as written, so the comparison can be exact.
    return text.replace("CREATE TABLE IF NOT EXISTS", "CREATE TABLE");
}

// What each earlier version wrote, frozen as it shipped: the statements of version 1, then what
// each later version did to a file of the version before. Never build these from today's
// declarations; an upgrade step that forgets a column would then go unnoticed.
struct FrozenVersion {
    // The value user_version holds once this entry has been applied to the entry before it.
    int version;
    // Only the difference from the previous entry, except for version 1, which starts from an
    // empty file.
    const char* sql;
};

// Entries must stay in ascending order, because fileAtVersion applies them one after another and
// stops at the first version above the one asked for. The list ends at 7, so the two newest
// milestone columns, description and estimated_start_date, appear in no entry.
const FrozenVersion kFrozenSchemas[] = {
    {1, R"sql(
CREATE TABLE IF NOT EXISTS "workspaces" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "created_at" INTEGER NOT NULL, "last_synced_at" INTEGER NULL, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "repositories" ("id" TEXT NOT NULL, "workspace_id" TEXT NOT NULL REFERENCES workspaces (id), "github_id" INTEGER NOT NULL, "name" TEXT NOT NULL, "full_name" TEXT NOT NULL, "url" TEXT NOT NULL, "default_branch" TEXT NOT NULL DEFAULT 'main', "sync_status" TEXT NOT NULL DEFAULT 'pending', "last_parsed_at" INTEGER NULL, "raw_metadata" TEXT NULL, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "repository_scores" ("repository_id" TEXT NOT NULL REFERENCES repositories (id), "dimension" TEXT NOT NULL, "score" REAL NOT NULL, "evidence" TEXT NULL, "calculated_at" INTEGER NOT NULL, PRIMARY KEY ("repository_id", "dimension"));
CREATE TABLE IF NOT EXISTS "insights" ("id" TEXT NOT NULL, "workspace_id" TEXT NOT NULL REFERENCES workspaces (id), "repository_id" TEXT NULL REFERENCES repositories (id), "type" TEXT NOT NULL, "severity" INTEGER NOT NULL, "title" TEXT NOT NULL, "explanation" TEXT NOT NULL, "evidence" TEXT NULL, "is_dismissed" INTEGER NOT NULL DEFAULT 0 CHECK ("is_dismissed" IN (0, 1)), "created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "commits" ("sha" TEXT NOT NULL, "repository_id" TEXT NOT NULL REFERENCES repositories (id), "author" TEXT NOT NULL, "message" TEXT NOT NULL, "committed_at" INTEGER NOT NULL, PRIMARY KEY ("sha"));
CREATE TABLE IF NOT EXISTS "branches" ("name" TEXT NOT NULL, "repository_id" TEXT NOT NULL REFERENCES repositories (id), "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1)), "last_commit_sha" TEXT NULL, "last_commit_at" INTEGER NULL, PRIMARY KEY ("repository_id", "name"));
CREATE TABLE IF NOT EXISTS "pull_requests" ("number" INTEGER NOT NULL, "repository_id" TEXT NOT NULL REFERENCES repositories (id), "title" TEXT NOT NULL, "state" TEXT NOT NULL, "author" TEXT NOT NULL, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "additions" INTEGER NOT NULL DEFAULT 0, "deletions" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("repository_id", "number"));
CREATE TABLE IF NOT EXISTS "contributors" ("login" TEXT NOT NULL, "repository_id" TEXT NOT NULL REFERENCES repositories (id), "contributions" INTEGER NOT NULL, "last_contributed_at" INTEGER NULL, PRIMARY KEY ("repository_id", "login"));
)sql"},
    {2, R"sql(
CREATE TABLE planning_repositories (id TEXT NOT NULL, workspace_id TEXT NOT NULL REFERENCES workspaces (id), repository_id TEXT NULL, last_parsed_at INTEGER NULL, PRIMARY KEY (id));
CREATE TABLE milestones (id TEXT NOT NULL, planning_repo_id TEXT NOT NULL REFERENCES planning_repositories (id), issue_number INTEGER NOT NULL, title TEXT NOT NULL, commit_date INTEGER NULL, target_date INTEGER NULL, owner TEXT NULL, state TEXT NOT NULL DEFAULT 'active', parse_warnings TEXT NULL, PRIMARY KEY (id));
CREATE TABLE issue_references (id TEXT NOT NULL PRIMARY KEY, milestone_id TEXT NOT NULL, repo_owner TEXT NOT NULL, repo_name TEXT NOT NULL, issue_number INTEGER NOT NULL);
CREATE TABLE epics (id TEXT PRIMARY KEY, title TEXT);
CREATE TABLE IF NOT EXISTS "velocity_snapshots" ("id" TEXT NOT NULL, "planning_repo_id" TEXT NOT NULL REFERENCES planning_repositories (id), "iteration_id" TEXT NOT NULL, "iteration_name" TEXT NOT NULL, "start_date" INTEGER NOT NULL, "end_date" INTEGER NOT NULL, "planned_points" INTEGER NOT NULL DEFAULT 0, "completed_points" INTEGER NOT NULL DEFAULT 0, "velocity" REAL NOT NULL DEFAULT 0.0, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "slippage_risks" ("id" TEXT NOT NULL, "milestone_id" TEXT NOT NULL REFERENCES milestones (id), "risk_type" TEXT NOT NULL, "severity" TEXT NOT NULL, "title" TEXT NOT NULL, "explanation" TEXT NOT NULL, "evidence" TEXT NULL, "detected_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
)sql"},
    {3, R"sql(
ALTER TABLE planning_repositories ADD COLUMN owner TEXT;
ALTER TABLE planning_repositories ADD COLUMN name TEXT;
ALTER TABLE planning_repositories ADD COLUMN full_name TEXT;
ALTER TABLE planning_repositories ADD COLUMN project_id TEXT;
)sql"},
    {4, R"sql(
CREATE TABLE IF NOT EXISTS "team_members" ("id" TEXT NOT NULL, "workspace_id" TEXT NOT NULL REFERENCES workspaces (id), "github_login" TEXT NOT NULL, "display_name" TEXT NULL, "avatar_url" TEXT NULL, "default_fte_per_day" REAL NOT NULL DEFAULT 1.0, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "team_availability" ("id" TEXT NOT NULL, "team_member_id" TEXT NOT NULL REFERENCES team_members (id), "iteration_id" TEXT NOT NULL, "available_days" INTEGER NOT NULL, "fte_ratio" REAL NOT NULL DEFAULT 1.0, "notes" TEXT NULL, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "repo_workstreams" ("id" TEXT NOT NULL, "workspace_id" TEXT NOT NULL REFERENCES workspaces (id), "repo_owner" TEXT NOT NULL, "repo_name" TEXT NOT NULL, "workstream" TEXT NOT NULL, PRIMARY KEY ("id"), UNIQUE ("workspace_id", "repo_owner", "repo_name"));
CREATE TABLE IF NOT EXISTS "issue_activities" ("id" TEXT NOT NULL, "issue_reference_id" TEXT NOT NULL REFERENCES issue_references (id), "activity_type" TEXT NOT NULL, "actor_login" TEXT NOT NULL, "actor_avatar_url" TEXT NULL, "activity_date" INTEGER NOT NULL, "details" TEXT NULL, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "capacity_snapshots" ("id" TEXT NOT NULL, "planning_repo_id" TEXT NOT NULL REFERENCES planning_repositories (id), "iteration_id" TEXT NOT NULL, "iteration_name" TEXT NOT NULL, "start_date" INTEGER NOT NULL, "end_date" INTEGER NOT NULL, "completed_points" INTEGER NOT NULL DEFAULT 0, "planned_points" INTEGER NOT NULL DEFAULT 0, "total_fte_days" REAL NOT NULL DEFAULT 0.0, "points_per_fte_day" REAL NOT NULL DEFAULT 0.0, "frontend_points" INTEGER NOT NULL DEFAULT 0, "backend_points" INTEGER NOT NULL DEFAULT 0, "platform_points" INTEGER NOT NULL DEFAULT 0, "shared_points" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "planning_config" ("id" TEXT NOT NULL, "workspace_id" TEXT NOT NULL REFERENCES workspaces (id), "sprint_length_days" INTEGER NOT NULL DEFAULT 10, "focus_factor" REAL NOT NULL DEFAULT 0.8, "velocity_window_iterations" INTEGER NOT NULL DEFAULT 3, "done_statuses" TEXT NOT NULL DEFAULT 'Done,Closed', PRIMARY KEY ("id"));
)sql"},
    {5, R"sql(
DROP TABLE epics;
DROP TABLE issue_references;
CREATE TABLE IF NOT EXISTS "issue_references" ("id" TEXT NOT NULL, "milestone_id" TEXT NOT NULL REFERENCES milestones (id), "section" TEXT NOT NULL, "repo_owner" TEXT NOT NULL, "repo_name" TEXT NOT NULL, "issue_number" INTEGER NOT NULL, "state" TEXT NULL, "title" TEXT NULL, "story_points" INTEGER NULL, "is_blocked" INTEGER NOT NULL DEFAULT 0 CHECK ("is_blocked" IN (0, 1)), PRIMARY KEY ("id"));
)sql"},
    {6, R"sql(
ALTER TABLE milestones ADD COLUMN initial_must_count INTEGER DEFAULT 0;
ALTER TABLE milestones ADD COLUMN initial_must_points INTEGER DEFAULT 0;
ALTER TABLE milestones ADD COLUMN baseline_captured_at INTEGER;
)sql"},
    {7, R"sql(
CREATE TABLE IF NOT EXISTS "productboard_configs" ("id" TEXT NOT NULL, "workspace_id" TEXT NOT NULL, "api_token" TEXT NOT NULL, "product_id" TEXT NULL, "product_name" TEXT NULL, "default_feature_id" TEXT NULL, "default_feature_name" TEXT NULL, "last_synced_at" INTEGER NULL, PRIMARY KEY ("id"));
CREATE TABLE IF NOT EXISTS "productboard_milestone_links" ("id" TEXT NOT NULL, "milestone_id" TEXT NOT NULL, "pb_sub_feature_id" TEXT NOT NULL, "pb_feature_id" TEXT NOT NULL, "pb_feature_name" TEXT NULL, "last_synced_at" INTEGER NOT NULL, "sync_status" TEXT NOT NULL, "last_error" TEXT NULL, PRIMARY KEY ("id"));
)sql"},
};

// A file as version `version` left it: its frozen schema, with a few rows written along the way.
QString fileAtVersion(int version, bool epicsAsView = false)
{
    QString sql;
    for (const FrozenVersion& frozen : kFrozenSchemas) {
        // This relies on the ascending order of the array: for version 4 it applies entries 1 to 4
        // and leaves at 5.
        if (frozen.version > version)
            break;
        // Each entry is copied into a QString, so the replacement below never touches the frozen
        // text.
        QString schema = QString::fromUtf8(frozen.sql);
        // The search text must match the line in entry 2 to the letter, or nothing is replaced and
        // the table stays. The option suits versions 2 to 4 only, since the frozen SQL of version
        // 5 runs DROP TABLE epics, which SQLite refuses for a view.
        if (epicsAsView)
            schema.replace("CREATE TABLE epics (id TEXT PRIMARY KEY, title TEXT);",
                           "CREATE VIEW epics AS SELECT 1 AS id;");
        sql += schema;
        // Rows go in directly after the schema of their own version, so they have the shape that
        // version wrote, and the later entries then act on a file that already holds data.
        switch (frozen.version) {
        case 1:
            // sync_status and default_branch are left to their defaults. These two rows are
            // present whatever version is asked for.
            sql += "INSERT INTO workspaces (id, name, created_at) VALUES ('w1', 'One', 1);\n"
                   "INSERT INTO repositories (id, workspace_id, github_id, name, full_name, url) "
                   "VALUES ('r1', 'w1', 7, 'api', 'acme/api', 'https://example.test/acme/api');\n";
            break;
        case 2:
            // The milestone names no state and so takes 'active' from the column default, which
            // the upgrade test checks later. The issue reference lists its values by position and
            // fits only the five-column table of this version.
            sql += "INSERT INTO planning_repositories (id, workspace_id, repository_id) VALUES ('p1', 'w1', '');\n"
                   "INSERT INTO milestones (id, planning_repo_id, issue_number, title) VALUES ('m1', 'p1', 3, 'M1');\n"
                   "INSERT INTO slippage_risks (id, milestone_id, risk_type, severity, title, explanation, "
                   "detected_at) VALUES ('s1', 'm1', 'blocked', 'error', 'T', 'E', 5);\n"
                   "INSERT INTO issue_references VALUES ('i1', 'm1', 'acme', 'api', 12);\n";
            // SQLite accepts no INSERT into a view without a trigger, so the old epic is written
            // only when epics is a table.
            if (!epicsAsView)
                sql += "INSERT INTO epics VALUES ('e1', 'Old epic');\n";
            break;
        case 4: sql += "INSERT INTO team_members (id, workspace_id, github_login) VALUES ('t1', 'w1', 'ada');\n"; break;
        // The id 'i1' can be used again because entry 5 dropped the old table along with its row.
        // Files from version 5 on therefore hold one issue reference, as files from 2 to 4 do, but
        // with a section.
        case 5:
            sql += "INSERT INTO issue_references (id, milestone_id, section, repo_owner, repo_name, issue_number) "
                   "VALUES ('i1', 'm1', 'must', 'acme', 'api', 12);\n";
            break;
        // Versions 3, 6 and 7 add no rows. Existing rows take on the columns added by ALTER with
        // their default, or NULL where there is none.
        default: break;
        }
    }
    // The number is stamped last, as the version the file claims to be. It is the requested
    // version, not that of the last entry applied, so asking for 8 would give a version 7 schema
    // labelled 8.
    sql += QString("PRAGMA user_version = %1;\n").arg(version);
    return sql;
}

// A file made by today's statements, the shape every upgrade must reach.
QString freshFile(const test::TempDocuments& docs)
{
    // The name differs from kestrune.sqlite, so this reference file can sit in the same folder as
    // the file being upgraded. Its user_version is never set, because only its column shapes are
    // compared.
    const QString path = docs.filePath("fresh.sqlite");
    QString sql;
    for (const TableInfo* info : AppDatabase::allTableInfos())
        sql += info->createStatement() + ";\n";
    test::execSql(path, sql);
    return path;
}

// ALTER TABLE ADD COLUMN appends at the end, so the four columns of version 3 follow the original
// four, whatever order today's declaration uses.
const QStringList kUpgradedPlanningRepositoryColumns = {"id",    "workspace_id", "repository_id", "last_parsed_at",
                                                        "owner", "name",         "full_name",     "project_id"};
// The order records the history: nine columns from version 2, three from version 6, then the two
// that the step to 8 appends.
const QStringList kUpgradedMilestoneColumns = {"id",
                                               "planning_repo_id",
                                               "issue_number",
                                               "title",
                                               "commit_date",
                                               "target_date",
                                               "owner",
                                               "state",
                                               "parse_warnings",
                                               "initial_must_count",
                                               "initial_must_points",
                                               "baseline_captured_at",
                                               "description",
                                               "estimated_start_date"};

// One starting version together with the differences its upgraded file may show against a new one.
struct UpgradeCase {
    // Passed to fileAtVersion, and also decides which rows the test expects to find. It must be
    // unique among the cases, since the test names are made from it.
    int from;
    // Read only for files from version 2 on; a version 1 file has no issue references, so its
    // value there has no effect.
    bool issueReferencesKept;  // below 5 the table is replaced by an empty one
    // False only when starting from version 1, where the upgrade creates milestones whole from
    // today's declaration. In the others the table already exists, and the two counts were or will
    // be added by ALTER as plain INTEGER DEFAULT 0.
    bool baselineNullable;     // columns added by the step to 6 stay nullable
};

// Has no state of its own; it only ties the test to its parameter type.
class Upgrade : public ::testing::TestWithParam<UpgradeCase> {};

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// "<name> <type> <NULL|NOT NULL> <default or ->" of each column of a table, sorted by name.
QStringList columnShapes(const QString& path, const QString& table)
{
    // A sample line is "initial_must_count INTEGER NOT NULL 0". Without COALESCE a column with no
    // default would turn its whole line into NULL, because || with NULL gives NULL. Sorting by
    // name makes the result independent of where ALTER put a column. The word notnull is quoted
    // because it is also an SQL keyword.
    return test::queryColumn(path, QStringLiteral("SELECT name || ' ' || type || ' ' || CASE \"notnull\" WHEN 1 THEN "
                                                  "'NOT NULL' ELSE 'NULL' END || ' ' || COALESCE(dflt_value, '-') "
                                                  "FROM pragma_table_info('%1') ORDER BY name")
                                       .arg(table));
}

}  // namespace

// Builds an old file, opens it through AppDatabase, then inspects the file itself with the test
// helpers and compares it with one made from today's statements.
TEST_P(Upgrade, BringsTheFileToTheCurrentShapeAndKeepsItsRows)
{
    const UpgradeCase c = GetParam();
    test::TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    // The old file has to be in place before the database is first used, or there would be nothing
    // to upgrade.
    test::execSql(path, fileAtVersion(c.from));

    AppDatabase db;
    // Read now, before 'm2' is added below, so the result holds only what came through the
    // upgrade: 'm1', or nothing when starting from version 1.
    const auto milestoneRows = run(db.selectRaw("SELECT * FROM milestones"));

    EXPECT_EQ(test::userVersionOf(path), 8);
    QStringList expectedTables;
    for (const TableDescriptor* t : db.allSchemaEntities())
        expectedTables << t->actualTableName();
    // Equality works both ways: a missing table fails, and so does a leftover such as epics. Both
    // sides are sorted because creation order depends on the starting version.
    EXPECT_EQ(sorted(test::tablesOf(path)), sorted(expectedTables));

    // Every column of a new file is there, with its type, nullability and default; only the
    // baseline counts added to an existing table by ALTER stay nullable.
    const QString newFile = freshFile(docs);
    for (const QString& table : expectedTables) {
        QStringList expected = columnShapes(newFile, table);
        // The expected line "initial_must_count INTEGER NOT NULL 0" becomes "initial_must_count
        // INTEGER NULL 0", and likewise for the points. Everything else in milestones must still
        // match a new file.
        if (table == "milestones" && c.baselineNullable)
            for (const char* column : {"initial_must_count", "initial_must_points"})
                expected.replaceInStrings(QString(column) + " INTEGER NOT NULL 0", QString(column) + " INTEGER NULL 0");
        // The lines are joined into one std::string so that a failure prints readable text.
        EXPECT_EQ(columnShapes(path, table).join('\n').toStdString(), expected.join('\n').toStdString())
            << table.toStdString();
        // columnShapes ignores position, so column order is checked here. The two tables left out
        // gained columns through ALTER and have their own order, checked below.
        if (table != "planning_repositories" && table != "milestones") {
            EXPECT_EQ(test::columnsOf(path, table), declaredColumns(table)) << table.toStdString();
        }
    }
    if (c.from == 1) {
        // The step to 2 created both tables whole: no column was added afterwards.
        EXPECT_EQ(test::tableSqlOf(path, "planning_repositories"), storedCreateOf("planning_repositories"));
        EXPECT_EQ(test::tableSqlOf(path, "milestones"), storedCreateOf("milestones"));
    } else {
        EXPECT_EQ(test::columnsOf(path, "planning_repositories"), kUpgradedPlanningRepositoryColumns);
        EXPECT_EQ(test::columnsOf(path, "milestones"), kUpgradedMilestoneColumns);
    }
    // The loop above derives its expectation from today's declaration; this one is spelled out, so
    // a changed declaration cannot shift both sides together.
    const QString baselineShape = c.baselineNullable ? "INTEGER NULL 0" : "INTEGER NOT NULL 0";
    EXPECT_EQ(test::columnShape(path, "milestones", "initial_must_count"), baselineShape);
    EXPECT_EQ(test::columnShape(path, "milestones", "initial_must_points"), baselineShape);

    EXPECT_EQ(test::rowCount(path, "workspaces"), 1);
    EXPECT_EQ(test::rowCount(path, "repositories"), 1);
    // The planning tables first got rows in version 2, so a file from version 1 has none to look
    // for.
    if (c.from >= 2) {
        EXPECT_EQ(test::rowCount(path, "planning_repositories"), 1);
        EXPECT_EQ(test::rowCount(path, "slippage_risks"), 1);
        // From versions 2 and 4 the count falls from 1 to 0, because the step to 5 replaces the
        // table without copying its rows.
        EXPECT_EQ(test::rowCount(path, "issue_references"), c.issueReferencesKept ? 1 : 0);
        // The milestone stored before the upgrade reads through the row mapping with the new columns.
        const auto milestones = mapRows(db.milestones(), milestoneRows);
        // An assertion rather than an expectation, since the lines below index element 0.
        ASSERT_EQ(milestones.size(), 1u);
        EXPECT_EQ(milestones[0].id, "m1");
        // 'm1' was stored without these counts. The DEFAULT 0 given with ALTER supplies them for
        // existing rows, which is what lets a nullable column be read into a plain number.
        EXPECT_EQ(milestones[0].initialMustCount, 0);
        EXPECT_EQ(milestones[0].initialMustPoints, 0);
        // This column was added without a default, so the old row reads as NULL and maps to an
        // empty optional.
        EXPECT_EQ(milestones[0].baselineCapturedAt, std::nullopt);
        EXPECT_EQ(milestones[0].description, std::nullopt);
        EXPECT_EQ(milestones[0].state, "active");
    }
    if (c.from >= 4) {
        EXPECT_EQ(test::rowCount(path, "team_members"), 1);
    }

    // A milestone written after the upgrade without its baseline gets the defaults.
    run(db.insertInto(db.milestones(), MilestonesCompanion{.id = QString("m2"),
                                                           .planningRepoId = QString("p1"),
                                                           .issueNumber = qint64(4),
                                                           .title = QString("M2")}));
    // Selecting by id keeps 'm1' out of the result. The read also shows that unset fields were
    // left out of the INSERT: an explicit NULL would be stored in the nullable upgraded columns
    // and then fail in mapRows.
    const auto fresh =
        mapRows(db.milestones(), run(db.selectRaw("SELECT * FROM milestones WHERE id = ?", {QString("m2")})));
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].initialMustCount, 0);
    EXPECT_EQ(fresh[0].initialMustPoints, 0);
}

// Versions 3 and 6 have no case of their own, but the files from 2 and 5 pass through those steps.
// The last argument names each case by its start, for example Version4.
INSTANTIATE_TEST_SUITE_P(FromEachEarlierVersion, Upgrade,
                         ::testing::Values(UpgradeCase{1, true, false}, UpgradeCase{2, false, true},
                                           UpgradeCase{4, false, true}, UpgradeCase{5, true, true},
                                           UpgradeCase{7, true, true}),
                         [](const auto& info) { return "Version" + std::to_string(info.param.from); });

// Opens each kind of file twice: the first opening may create, upgrade or add the index, and the
// second must leave the bytes as they are.
TEST(CommitsIndex, EveryOpenedFileHasItAndASecondOpeningChangesNoByte)
{
    struct Start {
        // Used only in the trace that tells which start failed.
        const char* name;
        std::optional<int> version;  // nothing: no file yet
    };
    // 8: a file of the current version made before the index was.
    const Start starts[] = {{"new", std::nullopt}, {"version 1", 1}, {"version 2", 2}, {"version 4", 4},
                            {"version 5", 5},      {"version 7", 7}, {"version 8", 8}};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        // A new folder for each start, so no file from the previous round is found and the "new"
        // case really begins without one.
        test::TempDocuments docs;
        const QString path = docs.filePath("kestrune.sqlite");
        // Comparing an empty optional with 8 gives false, so "new" falls through both branches.
        // Version 8 needs its own branch because fileAtVersion has no entry for it.
        if (start.version == 8) {
            QString sql;
            for (const TableInfo* info : AppDatabase::allTableInfos())
                sql += info->createStatement() + ";\n";
            // The file already carries the current version number, so no upgrade step is due, yet
            // the index is still expected after opening. Its creation therefore cannot depend on
            // the version alone.
            test::execSql(path, sql + "PRAGMA user_version = 8;");
        } else if (start.version) {
            test::execSql(path, fileAtVersion(*start.version));
        }
        // The database object lives only inside the lambda, so its connection is closed before the
        // file is read. With a write-ahead log, recent changes could otherwise still be outside
        // the main file.
        const auto open = [] {
            AppDatabase db;
            run(db.selectRaw("SELECT 1"));
        };
        open();
        // Taken after the first opening, whose changes are allowed.
        const QByteArray before = test::fileBytes(path);
        open();
        EXPECT_EQ(test::fileBytes(path), before);
        // SQLite removes the -wal and -shm files when the last connection closes cleanly. Finding
        // only the main file shows that the compared bytes are the whole database.
        EXPECT_EQ(QDir(docs.path()).entryList(QDir::Files), QStringList{"kestrune.sqlite"});

        EXPECT_EQ(test::userVersionOf(path), 8);
        EXPECT_EQ(test::queryColumn(path, "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = "
                                          "'commits_repository_id_committed_at'"),
                  QStringList{"commits"});
        // seqno is the position within the key. With repository_id first, the index can deliver
        // the commits of one repository in order of committed_at; the reverse order could not.
        EXPECT_EQ(test::queryColumn(path, "SELECT name FROM pragma_index_info('commits_repository_id_committed_at') "
                                          "ORDER BY seqno"),
                  QStringList({"repository_id", "committed_at"}));
    }
}

// Makes the step to 5 fail halfway, checks what is left in the file, then removes the obstacle and
// lets a new database object finish the upgrade.
TEST(UpgradeFailure, AFailedStepKeepsTheVersionAndTheNextOpeningCompletes)
{
    test::TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    // "DROP TABLE IF EXISTS epics" of the step to 5 fails on a view of that name.
    test::execSql(path, fileAtVersion(2, /*epicsAsView=*/true));
    {
        // The inner scope closes this connection before the file is examined and changed from
        // outside.
        AppDatabase db;
        try {
            run(db.selectRaw("SELECT 1"));
            FAIL() << "the upgrade should fail";
        } catch (const SqliteError& e) {
            // SQLite answers DROP TABLE on a view with a hint to use DROP VIEW, so this text shows
            // that the intended statement failed and not some earlier one.
            EXPECT_TRUE(e.message().contains("DROP VIEW")) << e.what();
        }
        // A second query on the same object must fail as well, instead of running against a
        // half-upgraded file.
        EXPECT_THROW(run(db.selectRaw("SELECT 1")), SqliteError);
    }
    // Still 2 although the steps to 3 and 4 took effect, so the number does not move up with each
    // finished step. The next opening starts again from 2, and the steps must therefore tolerate
    // their own earlier results.
    EXPECT_EQ(test::userVersionOf(path), 2);
    // What ran before the failure stays: the columns of step 3, the tables of step 4.
    EXPECT_EQ(test::columnsOf(path, "planning_repositories"), kUpgradedPlanningRepositoryColumns);
    // planning_config is first created by the step to 4.
    EXPECT_TRUE(test::tablesOf(path).contains("planning_config"));
    // The old row is still there, so issue_references had not been replaced when the drop of epics
    // failed.
    EXPECT_EQ(test::rowCount(path, "issue_references"), 1);

    test::execSql(path, "DROP VIEW epics;");
    {
        // A new object is needed, as the failed one keeps throwing.
        AppDatabase db;
        run(db.selectRaw("SELECT 1"));
    }
    EXPECT_EQ(test::userVersionOf(path), 8);
    // Repeated steps skipped what was already there.
    EXPECT_EQ(test::columnsOf(path, "planning_repositories"), kUpgradedPlanningRepositoryColumns);
    EXPECT_EQ(test::columnsOf(path, "milestones"), kUpgradedMilestoneColumns);
    // This time the step to 5 ran to its end and replaced the table, so the count goes from 1 to
    // 0, while the milestone checked next is kept.
    EXPECT_EQ(test::rowCount(path, "issue_references"), 0);
    EXPECT_EQ(test::rowCount(path, "milestones"), 1);
}

// Stores a NULL that the file permits but the row type does not, and expects an error naming the
// column instead of a partial result.
TEST(RowMapping, ANullInANotNullColumnFailsTheWholeRead)
{
    test::TempDocuments docs;
    const QString path = docs.filePath("kestrune.sqlite");
    // Version 5 has no baseline counts yet, so the upgrade adds them as nullable columns. In a
    // file created whole, NOT NULL would reject the UPDATE below.
    test::execSql(path, fileAtVersion(5));
    AppDatabase db;
    // 'm2' takes the default counts and stays readable, which gives the read one good row beside
    // the bad one. The old 'm1' comes from the fixture.
    run(db.insertInto(db.milestones(), MilestonesCompanion{.id = QString("m2"),
                                                           .planningRepoId = QString("p1"),
                                                           .issueNumber = qint64(4),
                                                           .title = QString("M2")}));
    // The upgraded column admits NULL; the row type does not.
    run(db.runRaw("UPDATE milestones SET initial_must_count = NULL WHERE id = ?", {QString("m1")}));
    // Descending order puts the good 'm2' before the bad 'm1', so the mapping meets the NULL only
    // after a row that works. The raw select itself succeeds, as it does not check values against
    // the row type.
    const auto rows = run(db.selectRaw("SELECT * FROM milestones ORDER BY id DESC"));
    ASSERT_EQ(rows.size(), 2u);
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
    try {
        (void)mapRows(db.milestones(), rows);
        FAIL() << "the read should fail";
    } catch (const DatabaseError& e) {
        // The message must name both column and table, so that the bad value can be found in a
        // file with many tables.
        EXPECT_EQ(e.message(), "Cannot read column \"initial_must_count\" of table \"milestones\": unexpected NULL in "
                               "a NOT NULL column");
    }
}
