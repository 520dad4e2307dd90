#pragma once
// The open SQLite file, used only on the database worker thread. Runs one statement at a time with
// its values bound, or a group of statements in one transaction, and keeps prepared statements
// for texts it has seen (the same upsert text runs once per row of a batch). Deleted content is
// cleared (secure_delete).

#include "core/database/sql_value.h"

#include <QHash>
#include <QString>

#include <chrono>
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
    SqlStatement(QString text, std::vector<SqlValue> values = {}) : sql(std::move(text)), arguments(std::move(values))
    {
    }

    QString sql;
    std::vector<SqlValue> arguments;
};

// Statements run one after another, their values kept in one list: a batch of thousands of rows
// then makes no list per row. Each run binds the values appended since the run before it.
class SqlBatch {
public:
    struct Run {
        QString sql;
        std::size_t valuesEnd;  // one past the run's last value in values()
    };

    void reserve(std::size_t runs, std::size_t values)
    {
        runs_.reserve(runs);
        values_.reserve(values);
    }
    // A statement of its own, its values moved over.
    void add(SqlStatement statement)
    {
        for (SqlValue& value : statement.arguments)
            values_.push_back(std::move(value));
        endRun(std::move(statement.sql));
    }
    // Where the values of the next run are appended.
    std::vector<SqlValue>& values() { return values_; }
    const std::vector<SqlValue>& values() const { return values_; }
    // Ends a run of `sql` over the values appended since the previous run.
    void endRun(QString sql) { runs_.push_back({std::move(sql), values_.size()}); }

    const std::vector<Run>& runs() const { return runs_; }
    bool empty() const { return runs_.empty(); }

private:
    std::vector<Run> runs_;
    std::vector<SqlValue> values_;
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
    // How long a statement waits for another connection's lock before it fails as busy.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{5000};

    // Opens (creating when missing) the file at `path`; throws SqliteError when SQLite cannot.
    // Failures that come from the file's surroundings (a lock, a full disk, a read-only folder, a
    // damaged file) carry a plain sentence as their message; the engine's text goes to the console.
    static std::unique_ptr<SqliteFile> open(const QString& path);
    // The busy timeout of the files opened from now on (tests shorten it).
    static void setBusyTimeout(std::chrono::milliseconds timeout);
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
    // The runs of a batch in order inside one transaction, the same way; rows a run gives are not
    // kept. Gives the number of rows each run changed.
    std::vector<qint64> executeBatch(const SqlBatch& batch);

    // Write-ahead journaling with synchronous NORMAL: a commit appends to the write-ahead file and
    // waits for no disk sync (checkpoints do). The file stays consistent after a crash; a power cut
    // may lose the last commits. False when SQLite cannot have that mode here: the rollback journal
    // then keeps its full sync. Rewrites the file's header, so only for a file that may be changed.
    bool useWriteAheadJournal();

    // Copies what it can of the write-ahead file into the database and truncates it, after a large
    // write; never fails.
    void checkpoint();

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
    // Binds `count` values to every parameter of `stmt`, which must take exactly that many.
    void bindValues(sqlite3_stmt* stmt, const QString& sql, const SqlValue* values, std::size_t count);
    // Steps a bound statement to its end, handing each result row to `onRow`; gives the number of
    // rows it changed.
    template <typename OnRow>
    qint64 stepToEnd(sqlite3_stmt* stmt, const QString& sql, OnRow&& onRow);
    // Runs `body` between BEGIN and COMMIT; a failure rolls back what is still open and is thrown.
    template <typename Body>
    auto inTransaction(Body&& body);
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
