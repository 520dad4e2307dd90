#include "core/database/database.h"

#include "core/database/errors.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrune {

namespace {

const QString& databaseFileName()
{
    static const QString name = QStringLiteral("kestrune.sqlite");
    return name;
}

QString locateDatabaseFile()
{
    const auto folder = paths::documentsDirectory();
    if (!folder)
        throw MissingFolderError(QStringLiteral("Unable to get application documents directory"));
    return QDir(*folder).filePath(databaseFileName());
}

// One of our tables in the shape the creation gives it.
bool isOwnTable(const QString& table, const QStringList& columns)
{
    for (const TableInfo* info : GeneratedAppDatabase::allTableInfos()) {
        if (info->tableName() != table)
            continue;
        QStringList declared;
        for (const ColumnInfo& column : info->columns())
            declared << column.sqlName;
        return declared == columns;
    }
    return false;
}

// Where a file moved aside goes: beside it, named after the moment, never over another file.
QString movedAsidePath(const QString& path)
{
    const QFileInfo file(path);
    const QString stamp = clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stem = QDir(file.path()).filePath(file.completeBaseName() + QLatin1Char('-') + stamp);
    const QString suffix = QLatin1Char('.') + file.suffix();
    QString candidate = stem + suffix;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + QLatin1String("-wal")); ++n)
        candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

// Indexes beside the keys, made at every opening after the creation or upgrade: new and upgraded
// files get them alike, and the stored version does not change. A repository's newest commits are
// read for every scoring; without this index each read scans and sorts the commits of the whole
// workspace. Where the index exists already nothing is written.
void createIndexes(SqliteFile& file)
{
    file.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"commits_repository_id_committed_at\" ON \"commits\" "
                                "(\"repository_id\", \"committed_at\")"));
}

// A connection that opens itself at the first statement.
DatabaseConnection openConnection()
{
    const MigrationStrategy strategy = AppDatabase::migration();
    auto setup = [strategy](SqliteFile& file) {
        // A file of a newer version, or some other program's, is refused untouched: the journal
        // mode lives in its header.
        refuseForeignFile(file, AppDatabase::schemaVersion, isOwnTable);
        file.useWriteAheadJournal();
        applyMigration(file, AppDatabase::schemaVersion, strategy);
        createIndexes(file);
        // Reads without an index of their own scan their whole table; with SQLite's default 2 MB
        // of page cache a big workspace's rows no longer fit, and every scan read them from the
        // file again. The cache grows only as pages are read.
        file.execute(QStringLiteral("PRAGMA cache_size = -32768"));
    };
    return DatabaseConnection{std::make_unique<DatabaseExecutor>(locateDatabaseFile, std::move(setup))};
}

void createTable(SqliteFile& file, const QString& name)
{
    for (const TableInfo* info : GeneratedAppDatabase::allTableInfos()) {
        if (info->tableName() == name) {
            file.execute(info->createStatement());
            return;
        }
    }
    throw DatabaseError(QStringLiteral("No table \"%1\" is declared").arg(name));
}

// One statement of an upgrade step.
struct Action {
    enum Kind { Create, Raw, AddColumn } kind;
    QString table;   // Create, AddColumn
    QString column;  // AddColumn
    QString sql;     // Raw, AddColumn
};

Action create(const char* table)
{
    return {Action::Create, QString::fromLatin1(table), {}, {}};
}
Action raw(const char* sql)
{
    return {Action::Raw, {}, {}, QString::fromLatin1(sql)};
}
Action addColumn(const char* table, const char* column, const char* sql)
{
    return {Action::AddColumn, QString::fromLatin1(table), QString::fromLatin1(column), QString::fromLatin1(sql)};
}

struct Step {
    int version;  // runs when the stored version is below this one
    std::vector<Action> actions;
};

const std::vector<Step>& upgradeSteps()
{
    static const std::vector<Step> steps{
        {2,
         {create("planning_repositories"), create("milestones"), create("issue_references"),
          create("velocity_snapshots"), create("slippage_risks")}},
        {3,
         {addColumn("planning_repositories", "owner", "ALTER TABLE planning_repositories ADD COLUMN owner TEXT"),
          addColumn("planning_repositories", "name", "ALTER TABLE planning_repositories ADD COLUMN name TEXT"),
          addColumn("planning_repositories", "full_name",
                    "ALTER TABLE planning_repositories ADD COLUMN full_name TEXT"),
          addColumn("planning_repositories", "project_id",
                    "ALTER TABLE planning_repositories ADD COLUMN project_id TEXT")}},
        {4,
         {create("team_members"), create("team_availability"), create("repo_workstreams"), create("issue_activities"),
          create("capacity_snapshots"), create("planning_config")}},
        {5,
         {raw("DROP TABLE IF EXISTS epics"), raw("DROP TABLE IF EXISTS issue_references"), create("issue_references")}},
        {6,
         {addColumn("milestones", "initial_must_count",
                    "ALTER TABLE milestones ADD COLUMN initial_must_count INTEGER DEFAULT 0"),
          addColumn("milestones", "initial_must_points",
                    "ALTER TABLE milestones ADD COLUMN initial_must_points INTEGER DEFAULT 0"),
          addColumn("milestones", "baseline_captured_at",
                    "ALTER TABLE milestones ADD COLUMN baseline_captured_at INTEGER")}},
        {7, {create("productboard_configs"), create("productboard_milestone_links")}},
        {8,
         {addColumn("milestones", "description", "ALTER TABLE milestones ADD COLUMN description TEXT"),
          addColumn("milestones", "estimated_start_date",
                    "ALTER TABLE milestones ADD COLUMN estimated_start_date INTEGER")}},
    };
    return steps;
}

void run(SqliteFile& file, const Action& action)
{
    switch (action.kind) {
    case Action::Create: createTable(file, action.table); return;
    case Action::Raw: file.execute(action.sql); return;
    case Action::AddColumn:
        // Every step can run again over its own earlier effect after a failed opening.
        if (!file.hasColumn(action.table, action.column))
            file.execute(action.sql);
        return;
    }
}

}  // namespace

AppDatabase::AppDatabase() : GeneratedAppDatabase(openConnection()) {}

MigrationStrategy AppDatabase::migration()
{
    MigrationStrategy strategy;
    strategy.onCreate = [](SqliteFile& file) {
        for (const TableInfo* info : allTableInfos())
            file.execute(info->createStatement());
    };
    strategy.onUpgrade = [](SqliteFile& file, int from, int /*to*/) {
        // No step is wrapped in a transaction; what ran before a failure stays.
        for (const Step& step : upgradeSteps())
            if (from < step.version)
                for (const Action& action : step.actions)
                    run(file, action);
    };
    return strategy;
}

QStringList AppDatabase::allTableNames()
{
    QStringList tables;
    for (const TableInfo* info : allTableInfos())
        tables << info->tableName();
    return tables;
}

QCoro::Task<> AppDatabase::reopen()
{
    co_await executor().reopen();
    // Every watch runs again: what failed while the file could not be used now comes.
    notifyTables(allTableNames());
}

QCoro::Task<QString> AppDatabase::moveAsideAndReopen()
{
    const QString moved = co_await executor().moveAsideAndReopen(movedAsidePath);
    notifyTables(allTableNames());
    co_return moved;
}

QCoro::Task<> AppDatabase::clearAllData()
{
    std::vector<SqlStatement> statements;
    QStringList tables;
    for (const TableInfo* info : allTableInfos()) {
        statements.push_back(deleteStatement(*info, Filter()));
        tables << info->tableName();
    }
    co_await executor().runInTransaction(std::move(statements));
    // The credentials went with the rows; no copy of them may stay in the write-ahead file.
    co_await executor().submit<void>([](SqliteFile& file) { file.clearWriteAheadFile(); });
    // Every table is named, also one that was already empty: a watch may still show rows that a
    // raw statement removed, and after this every watch must show an empty table.
    notifyTables(tables);
}

}  // namespace kestrune
