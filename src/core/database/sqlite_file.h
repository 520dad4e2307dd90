#pragma once
// The open SQLite file, used only on the database worker thread. Runs one statement at a time with
// its values bound, or a group of statements in one transaction, and keeps prepared statements
// for texts it has seen (the same upsert text runs once per row of a batch). Deleted content is
// cleared (secure_delete).

#include "core/database/sql_value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrune {

// One SQL text and the values bound to its parameters, in order. Not an aggregate on purpose:
// g++ 12 destroys an aggregate temporary twice when it appears inside a co_await expression, and
// statements are built right inside such expressions.
struct SqlStatement {
    SqlStatement() = default;
    SqlStatement(QString text, std::vector<SqlValue> values = {}) : sql(std::move(text)), arguments(std::move(values)) {}

    QString sql;
    std::vector<SqlValue> arguments;
};

// What one statement gave: its result rows (a SELECT, or RETURNING), the number of rows it
// changed (0 for a read) and SQLite's last insert rowid after it.
struct StatementResult {
    std::vector<SqlRow> rows;
    qint64 changes = 0;
    qint64 lastInsertRowid = 0;
};

class SqliteFile {
public:
    // Opens (creating when missing) the file at `path`; throws SqliteError when SQLite cannot.
    static std::unique_ptr<SqliteFile> open(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    const QString& path() const { return path_; }

    // Runs one statement to its end. A text holding more than one statement is refused rather
    // than having its tail silently ignored.
    StatementResult execute(const SqlStatement& statement);
    StatementResult execute(const QString& sql) { return execute(SqlStatement(sql)); }

    // Runs every statement in order inside one transaction. When one fails the transaction is
    // rolled back, nothing of the group remains, and its error is thrown.
    std::vector<StatementResult> executeInTransaction(const std::vector<SqlStatement>& statements);

    // Write-ahead journaling with synchronous NORMAL: a commit appends to the write-ahead file and
    // waits for no disk sync (checkpoints do). The file stays consistent after a crash; a power cut
    // may lose the last commits. False when SQLite cannot have that mode here: the rollback journal
    // then keeps its full sync. Rewrites the file's header, so only for a file that may be changed.
    bool useWriteAheadJournal();

    // Copies every page of the write-ahead file into the database and truncates it to nothing, so
    // that no earlier version of a page (a credential since cleared) is left in it.
    void clearWriteAheadFile();

    // The stored schema version (SQLite's user_version) and its update.
    int userVersion();
    void setUserVersion(int version);

    bool hasTable(const QString& table);
    bool hasColumn(const QString& table, const QString& column);

    sqlite3* handle() const { return db_; }

private:
    SqliteFile(sqlite3* db, QString path);
    sqlite3_stmt* prepare(const QString& sql);
    [[noreturn]] void throwError(const QString& sql, int code) const;

    sqlite3* db_;
    QString path_;
    QHash<QString, sqlite3_stmt*> statements_;
    // The text prepared last: a batch runs one text many times, and the same text object then
    // skips hashing it again.
    QString lastSql_;
    sqlite3_stmt* lastStatement_ = nullptr;
    // The UTF-8 form of the texts bound to the statement that runs.
    std::vector<char> textBuffer_;
};

}  // namespace kestrune
