#pragma once
// The base of the application's database object: it owns the connection (the lazily opened
// executor) and offers what every table shares: raw statements and the typed insert.

#include "core/database/database_executor.h"
#include "core/database/statements.h"
#include "core/database/table_descriptor.h"

#include <QCoroTask>

#include <memory>
#include <vector>

namespace kestrune {

// What a database object talks through. Belongs to one database object only.
struct DatabaseConnection {
    std::unique_ptr<DatabaseExecutor> executor;
};

class TypedDatabase {
public:
    virtual ~TypedDatabase();
    TypedDatabase(const TypedDatabase&) = delete;
    TypedDatabase& operator=(const TypedDatabase&) = delete;

    // A raw statement: the text runs unchanged with its values bound. It notifies no watcher.
    QCoro::Task<> runRaw(QString sql, std::vector<SqlValue> arguments = {});
    // A raw query: the result rows, column names as the statement gives them.
    QCoro::Task<std::vector<SqlRow>> selectRaw(QString sql, std::vector<SqlValue> arguments = {});

    // Insert of one companion: the integrity check for inserting, then INSERT INTO the table with
    // the present columns. Gives the new row's rowid; an existing key fails with SQLite's
    // constraint error.
    template <typename Table>
    QCoro::Task<qint64> insertInto(const Table& table, typename Table::Companion companion);

    DatabaseExecutor& executor() const { return *connection_.executor; }

protected:
    explicit TypedDatabase(DatabaseConnection connection);

private:
    DatabaseConnection connection_;
};

template <typename Table>
QCoro::Task<qint64> TypedDatabase::insertInto(const Table& table, typename Table::Companion companion)
{
    // Everything that needs `table` happens before the first suspension.
    ensureIntegrity(table, companion, true);
    SqlStatement statement = insertStatement(table.info(), companion.toColumns());
    const StatementResult result = co_await executor().run(std::move(statement));
    co_return result.lastInsertRowid;
}

}  // namespace kestrune
