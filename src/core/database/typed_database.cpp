/*
 * Runs raw, batched and counted statements on the connection's executor and tells the watch store
 * about finished writes. Each coroutine hands its work over and resumes once the executor is done.
 * Tables are named only after that await, so a write that throws wakes no watch.
 */
#include "core/database/typed_database.h"

namespace kestrune {

// Members are set up in declaration order, connection_ before watches_, so the executor is already
// in place when the store gets its pointer.
TypedDatabase::TypedDatabase(DatabaseConnection connection)
    : problems_(StreamSource<std::optional<DatabaseProblem>>::create(true)),
      connection_(std::move(connection)),
      watches_(std::make_shared<WatchStore>(connection_.executor.get()))
{
    // Starts at "no problem", so a first report of none equals the last value and adds no event.
    problems_->add(std::nullopt);
    std::weak_ptr<StreamSource<std::optional<DatabaseProblem>>> problems = problems_;
    executor().setProblemObserver([problems](const std::optional<DatabaseProblem>& problem) {
        const auto source = problems.lock();
        if (source && (!source->last() || *source->last() != problem))
            source->add(problem);
    });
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

QCoro::Task<> TypedDatabase::runWrites(WriteBatch writes)
{
    if (writes.empty())
        co_return;
    const QStringList tables = writes.tables_;
    // Named before it is awaited: g++ 12 destroys a temporary inside a co_await expression twice.
    std::function<void(SqliteFile&)> work = [batch = std::move(writes.statements_)](SqliteFile& file) {
        file.executeBatch(batch);
        file.checkpoint();
    };
    co_await executor().submit<void>(std::move(work));
    notifyTables(tables);
}

QCoro::Task<> TypedDatabase::runBatch(QString table, SqlBatch batch)
{
    if (batch.empty())
        co_return;
    const std::vector<qint64> results = co_await executor().runBatch(std::move(batch));
    qint64 changes = 0;
    // A delete that counted 2 and upserts that counted 1 and 1 sum to 4 and give one notice; all
    // zeros give none.
    for (const qint64 changed : results)
        changes += changed;
    if (changes > 0)
        notifyTables({table});
}

QCoro::Task<qint64> TypedDatabase::runCountingWrite(QString table, SqlStatement statement,
                                                    std::optional<SqlValue> changedRow)
{
    const StatementResult result = co_await executor().run(std::move(statement));
    if (result.changes > 0) {
        // With a key, only that row is named and list watches can patch it in; without one, the
        // whole table counts as changed.
        if (changedRow)
            watches_->notifyRows(table, {*changedRow});
        else
            notifyTables({table});
    }
    co_return result.changes;
}

QCoro::Task<> TypedDatabase::clearWriteAheadFileAfter(bool wroteSecrets)
{
    // Callers can await this after any write; false ends it before a job is submitted.
    if (!wroteSecrets)
        co_return;
    co_await executor().submit<void>([](SqliteFile& file) { file.clearWriteAheadFile(); });
}

}  // namespace kestrune
