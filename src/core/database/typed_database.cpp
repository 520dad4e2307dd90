#include "core/database/typed_database.h"

namespace kestrune {

TypedDatabase::TypedDatabase(DatabaseConnection connection)
    : connection_(std::move(connection)), watches_(std::make_shared<WatchStore>(connection_.executor.get()))
{
}

TypedDatabase::~TypedDatabase()
{
    // No watch runs again; then whatever is still on its way finishes while this object is whole,
    // instead of leaving its awaiting coroutines suspended for ever.
    watches_->close();
    executor().settle();
}

QCoro::Task<> TypedDatabase::runRaw(QString sql, std::vector<SqlValue> arguments)
{
    SqlStatement statement(std::move(sql), std::move(arguments));
    co_await executor().run(std::move(statement));
}

QCoro::Task<std::vector<SqlRow>> TypedDatabase::selectRaw(QString sql, std::vector<SqlValue> arguments)
{
    SqlStatement statement(std::move(sql), std::move(arguments));
    StatementResult result = co_await executor().run(std::move(statement));
    co_return std::move(result.rows);
}

QCoro::Task<> TypedDatabase::runBatch(QString table, SqlBatch batch)
{
    if (batch.empty())
        co_return;
    const std::vector<qint64> results = co_await executor().runBatch(std::move(batch));
    qint64 changes = 0;
    for (const qint64 changed : results)
        changes += changed;
    if (changes > 0)
        notifyTables({table});
}

QCoro::Task<qint64> TypedDatabase::runCountingWrite(QString table, SqlStatement statement)
{
    const StatementResult result = co_await executor().run(std::move(statement));
    if (result.changes > 0)
        notifyTables({table});
    co_return result.changes;
}

QCoro::Task<> TypedDatabase::clearWriteAheadFileAfter(bool wroteSecrets)
{
    if (!wroteSecrets)
        co_return;
    co_await executor().submit<void>([](SqliteFile& file) { file.clearWriteAheadFile(); });
}

}  // namespace kestrune
