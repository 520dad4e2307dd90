// Opening of the database file: when it happens, where the file goes, what a new file holds, and
// how a failed opening is reported for the rest of the run.
#include "core/database/database.h"
#include "sqlite_fixture.h"
#include "support/temp_data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::run;

namespace {

// Opens databases in temporary folders and checks what ends up on disk and which errors come back.
// An AppDatabase opens its file at the first statement, so the tests use touch to force that
// moment and errorOf to capture a failure as text. Where a test inspects the file afterwards, the
// AppDatabase usually lives in an inner block, so it is gone before the helpers open the file with
// a connection of their own. This list gives the tables in the order a new file must create them,
// and the comparison is sensitive to that order.
const QStringList kCreationOrder = {
    "workspaces",
    "repositories",
    "repository_scores",
    "insights",
    "commits",
    "branches",
    "pull_requests",
    "contributors",
    "planning_repositories",
    "milestones",
    "issue_references",
    "velocity_snapshots",
    "slippage_risks",
    "team_members",
    "team_availability",
    "repo_workstreams",
    "issue_activities",
    "capacity_snapshots",
    "planning_config",
    "productboard_configs",
    "productboard_milestone_links",
};

// Any statement opens the database.
void touch(AppDatabase& db)
{
    run(db.selectRaw("SELECT 1"));
}

// Gives an empty string when the opening succeeds. Exceptions other than DatabaseError and its
// subclasses pass through and fail the test.
QString errorOf(AppDatabase& db)
{
    try {
        touch(db);
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

// An unreadable file gives an empty string, which the caller rules out before it compares
// anything.
QString readGolden()
{
    // Built from the source folder set at compile time, so the test does not depend on the
    // directory it is started in.
    QFile file(QStringLiteral(KESTRUNE_SOURCE_DIR "/tests/core/database/golden_schema.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Looks into the folder twice, before and after the first statement, to pin down the moment the
// file appears.
TEST(Opening, ConstructionCreatesNothingAndTheFirstStatementCreatesTheFileAtVersion8)
{
    test::TempDataFolder dataFolder;
    const QString path = dataFolder.filePath("kestrune.sqlite");
    {
        AppDatabase db;
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QDir(dataFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        touch(db);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_EQ(test::userVersionOf(path), 8);
    EXPECT_EQ(test::tablesOf(path), kCreationOrder);
}

TEST(Opening, TheCommandLineToolSeesVersion8AndTheGoldenSchema)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(tool.isEmpty()) << "the sqlite3 command-line tool is needed for this test";
    const QString golden = readGolden();
    ASSERT_FALSE(golden.isEmpty());

    test::TempDataFolder dataFolder;
    {
        AppDatabase db;
        touch(db);
    }
    QProcess cli;
    // The tool runs both commands in order and prints the version ahead of the schema, so the
    // golden text has to begin with the version line.
    cli.start(tool, {dataFolder.filePath("kestrune.sqlite"), "PRAGMA user_version;", ".schema"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QString shown = QString::fromUtf8(cli.readAllStandardOutput());
    EXPECT_EQ(shown, golden);
    // A second check with a fixed number, so a golden file that lost a table along with the schema
    // would still be noticed.
    EXPECT_EQ(shown.count("CREATE TABLE"), 21);
}

// The file keeps version 8 while two of its tables are dropped behind the database's back. They
// must stay missing, since a current version means there is nothing to do.
TEST(Opening, OpeningAgainRunsNoCreationOrUpgradeStep)
{
    test::TempDataFolder dataFolder;
    const QString path = dataFolder.filePath("kestrune.sqlite");
    {
        AppDatabase db;
        run(db.runRaw("INSERT INTO workspaces (id, name, created_at) VALUES ('w1', 'One', 1)"));
    }
    // A creation or upgrade step would bring the dropped tables back.
    test::execSql(path, "DROP TABLE productboard_milestone_links; DROP TABLE issue_references;");
    {
        AppDatabase db;
        touch(db);
    }
    EXPECT_FALSE(test::tablesOf(path).contains("productboard_milestone_links"));
    EXPECT_FALSE(test::tablesOf(path).contains("issue_references"));
    EXPECT_EQ(test::rowCount(path, "workspaces"), 1);
    EXPECT_EQ(test::userVersionOf(path), 8);
}

TEST(Opening, AnUnversionedFileOfOurTablesOnlyKeepsThemAndGetsTheMissingOnes)
{
    // A first opening cut short after some of its tables: the next one completes the file.
    test::TempDataFolder dataFolder;
    const QString path = dataFolder.filePath("kestrune.sqlite");
    // The statements come from the program's own table descriptions, so these two tables have the
    // current columns.
    QString ownTables;
    for (const TableInfo* info : GeneratedAppDatabase::allTableInfos())
        if (info->tableName() == "workspaces" || info->tableName() == "repositories")
            ownTables += info->createStatement() + ";";
    // No version is set here, so the file keeps SQLite's initial user_version of 0 although it
    // already has tables and a row.
    test::execSql(path, ownTables + "INSERT INTO workspaces (id, name, created_at) VALUES ('w1', 'One', 1);");
    {
        AppDatabase db;
        touch(db);
    }
    // The row survives, so the existing table was kept and not dropped and created again.
    EXPECT_EQ(test::queryColumn(path, "SELECT name FROM workspaces"), QStringList{"One"});
    EXPECT_EQ(test::tablesOf(path).size(), 21);
    EXPECT_EQ(test::userVersionOf(path), 8);
}

TEST(Opening, TheConnectionErasesDeletedContent)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    // The setting belongs to a connection, so it is asked through the database's own one. A value
    // of 1 means SQLite overwrites deleted content with zeros.
    const auto rows = run(db.selectRaw("PRAGMA secure_delete"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values().at(0), SqlValue(qint64(1)));
}

TEST(Opening, WithoutADataFolderEveryStatementFailsUntilARetry)
{
    test::TempDataFolder dataFolder;  // restores the data folder afterwards
    paths::overrideDataDirectory(std::nullopt);
    AppDatabase db;
    EXPECT_EQ(errorOf(db), "Unable to get application documents directory");

    // A folder that appears later is not looked for again.
    paths::overrideDataDirectory(dataFolder.path());
    EXPECT_EQ(errorOf(db), "Unable to get application documents directory");
    EXPECT_THROW(run(db.runRaw("CREATE TABLE t (x)")), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(dataFolder.filePath("kestrune.sqlite")));
}

TEST(Opening, AFileSqliteCannotOpenFailsEveryLaterStatementUntilARetry)
{
    test::TempDataFolder dataFolder;
    // The path is only put together, not created. SQLite creates a missing file but not a missing
    // folder.
    const QString folder = dataFolder.filePath("not-yet");
    paths::overrideDataDirectory(folder);
    AppDatabase db;
    // Written out instead of using EXPECT_THROW, because the result code and the message are
    // checked too.
    try {
        touch(db);
        FAIL() << "opening a file in a missing folder should fail";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.resultCode(), SQLITE_CANTOPEN);
        EXPECT_TRUE(e.message().contains(folder)) << e.what();
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder exists by now, yet the first failure is remembered and no new attempt is made
    // until reopen.
    EXPECT_THROW(touch(db), SqliteError);
    EXPECT_FALSE(QFileInfo::exists(folder + "/kestrune.sqlite"));
    run(db.reopen());
    touch(db);
    EXPECT_TRUE(QFileInfo::exists(folder + "/kestrune.sqlite"));
}

TEST(Opening, AFileOfANewerVersionIsRefusedAndLeftUntouched)
{
    test::TempDataFolder dataFolder;
    const QString path = dataFolder.filePath("kestrune.sqlite");
    test::execSql(path, "CREATE TABLE workspaces (id TEXT PRIMARY KEY, future_column TEXT);"
                        "INSERT INTO workspaces VALUES ('w1', 'from a newer build');"
                        "PRAGMA user_version = 9;");
    // The whole file is compared later, so even a change to its header alone would be found.
    const QByteArray before = test::fileBytes(path);
    {
        AppDatabase db;
        const QString error = errorOf(db);
        EXPECT_TRUE(error.contains("schema version 9")) << error.toStdString();
        EXPECT_TRUE(error.contains("version 8")) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // Still refused later in the same run, without touching the file.
        EXPECT_EQ(errorOf(db), error);
    }
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_EQ(test::userVersionOf(path), 9);
}
