#pragma once
// The base of the application's database object: it owns the connection (the lazily opened
// executor) and the store of active watch queries, and offers the operation kinds that every
// named operation is built from: list and single-or-null reads, watches, insert, upsert, batch
// upsert, replacement, whole-row and partial updates, deletes and raw statements.
//
// Writes made through these operations tell the watch store which table changed once they are
// done: an insert or upsert always, a batch once after its commit, an update or delete only when
// it changed a row. Raw statements tell nobody. A write to a table holding a credential is followed
// by a checkpoint that empties the write-ahead file, where the old value would otherwise linger.

#include "core/database/database_executor.h"
#include "core/database/errors.h"
#include "core/database/statements.h"
#include "core/database/table_descriptor.h"
#include "core/database/watch_store.h"
#include "platform/async/stream.h"

#include <QCoroTask>

#include <bit>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace kestrune {

// What a database object talks through. Belongs to one database object only.
struct DatabaseConnection {
    std::unique_ptr<DatabaseExecutor> executor;
};

// Writes gathered to run together in one transaction (TypedDatabase::runWrites): they all land or
// none does. Inserts and upserts are checked as they are added, as their single forms are; raw
// statements run unchanged. The tables of the inserts and upserts are told once, after the commit.
class WriteBatch {
public:
    template <typename Table>
    void insert(const Table& table, typename Table::Companion companion)
    {
        ensureIntegrity(table, companion, true);
        statements_.add(insertStatement(table.info(), companion.toColumns()));
        names(table.actualTableName());
    }
    template <typename Table>
    void upsert(const Table& table, typename Table::Companion companion)
    {
        ensureIntegrity(table, companion, true);
        const Table excluded = table.createAlias(QStringLiteral("excluded"));
        statements_.add(upsertStatement(table.info(), companion.toColumns(), excluded.aliasedName(), false));
        names(table.actualTableName());
    }
    // Names no table, as a single raw statement does.
    void raw(QString sql, std::vector<SqlValue> arguments = {})
    {
        statements_.add(SqlStatement(std::move(sql), std::move(arguments)));
    }

    bool empty() const { return statements_.empty(); }

private:
    friend class TypedDatabase;
    void names(const QString& table)
    {
        if (!tables_.contains(table))
            tables_ << table;
    }

    SqlBatch statements_;
    QStringList tables_;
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
    // The gathered writes in one transaction, then a checkpoint that leaves the write-ahead file
    // small again; the tables are told after the commit. A failure rolls all of them back.
    QCoro::Task<> runWrites(WriteBatch writes);

    // List read: every column, the query's conditions, order and limit. Rows in the order SQLite
    // gives them; one row that cannot be read fails the whole read.
    template <typename Table>
    QCoro::Task<std::vector<typename Table::Row>> selectRows(const Table& table, Query query);

    // Single-or-null read: null for no row, the row for one, a StateError "Too many elements" for
    // more.
    template <typename Table>
    QCoro::Task<std::optional<typename Table::Row>> selectSingleOrNull(const Table& table, Query query);

    // The list read as a stream that runs again after every write to the table.
    template <typename Table>
    Stream<std::vector<typename Table::Row>> watchRows(const Table& table, Query query);

    // The single-or-null read as a stream; more than one row is an error event "Expected exactly
    // one element, but got <count>", after which the stream goes on.
    template <typename Table>
    Stream<std::optional<typename Table::Row>> watchSingleOrNull(const Table& table, Query query);

    // Insert of one companion: the integrity check for inserting, then INSERT INTO the table with
    // the present columns. Gives the new row's rowid; an existing key fails with SQLite's
    // constraint error.
    template <typename Table>
    QCoro::Task<qint64> insertInto(const Table& table, typename Table::Companion companion);

    // Upsert of one companion on the primary key: a new key inserts the present columns, an
    // existing one has every present column overwritten and keeps the absent ones. Gives the
    // written row's rowid on either branch. A clash on another unique key fails with SQLite's
    // constraint error.
    template <typename Table>
    QCoro::Task<qint64> upsertInto(const Table& table, typename Table::Companion companion);

    // Batch upsert: every companion checked first, then one upsert each, in list order, in one
    // transaction; all or nothing. An empty list writes nothing.
    template <typename Table>
    QCoro::Task<> upsertAll(const Table& table, std::vector<typename Table::Companion> companions);

    // Replacement: the rows matching `filter` are deleted and the companions upserted, all in one
    // transaction with one notice after the commit, so no reader ever sees the rows missing and a
    // failure leaves the old rows in place.
    template <typename Table>
    QCoro::Task<> replaceWhere(const Table& table, Filter filter, std::vector<typename Table::Companion> companions);

    // Whole-row update of the row with the companion's key: present columns take their values,
    // absent columns with a default go back to it, others keep theirs. True when a row was changed.
    template <typename Table>
    QCoro::Task<bool> updateRow(const Table& table, typename Table::Companion companion);

    // Partial update: the present columns of the rows matching `filter`. A companion without a
    // present value runs nothing and gives 0. Gives the number of rows changed.
    template <typename Table>
    QCoro::Task<qint64> updateWhere(const Table& table, typename Table::Companion companion, Filter filter);

    // Delete of the rows matching `filter`; gives the number deleted.
    template <typename Table>
    QCoro::Task<qint64> deleteWhere(const Table& table, Filter filter);

    // Delete of every row of the table; gives the number deleted.
    template <typename Table>
    QCoro::Task<qint64> deleteAllRows(const Table& table)
    {
        return deleteWhere(table, Filter());
    }

    DatabaseExecutor& executor() const { return *connection_.executor; }

    // What keeps the file from being used, as the last opening (or a statement that found the file
    // damaged) told; nothing while it is fine or not opened yet.
    std::optional<DatabaseProblem> problem() const { return problems_->last() ? *problems_->last() : std::nullopt; }
    // The same as a stream: its current value at once, then each change.
    Stream<std::optional<DatabaseProblem>> watchProblem() const { return problems_->stream(); }

    // Watch queries that currently have a listener.
    int activeWatchCount() const { return watches_->activeCount(); }

    // While the hold lives, the watches that writes concern wait; once the last hold is gone, each
    // runs once. A step of several writes holds them so that its watchers see one change, after
    // its last write.
    using WatchHold = WatchStore::Hold;
    WatchHold holdWatches() { return watches_->hold(); }

protected:
    explicit TypedDatabase(DatabaseConnection connection);

    // Tells the watch store that these tables changed.
    void notifyTables(const QStringList& tables) { watches_->notify(tables); }

    static QString excludedAlias() { return QStringLiteral("excluded"); }

    // The integrity check of every companion of a batch upsert, in list order: the first one
    // refused throws IntegrityError. Gives the number of values they bind.
    template <typename Table>
    static std::size_t checkUpserts(const Table& table, const std::vector<typename Table::Companion>& companions);
    // Adds one upsert per checked companion to `batch`, in list order, each binding the companion's
    // present values in column order (moved out of it).
    template <typename Table>
    static void addUpserts(const Table& table, std::vector<typename Table::Companion>& companions, std::size_t values,
                           SqlBatch& batch);

private:
    template <typename Table>
    QCoro::Task<std::vector<typename Table::Row>> fetchRows(Table table, SqlStatement statement);
    template <typename Table>
    QCoro::Task<std::optional<typename Table::Row>> fetchSingle(Table table, SqlStatement statement, bool watchForm);
    // Runs the batch in one transaction; the table is named once after the commit when its runs
    // changed anything.
    QCoro::Task<> runBatch(QString table, SqlBatch batch);
    // Runs an update or delete; when it changed a row, the table is named, or only the row whose
    // primary key is `changedRow` for an update of that one row. Gives the count.
    QCoro::Task<qint64> runCountingWrite(QString table, SqlStatement statement,
                                         std::optional<SqlValue> changedRow = std::nullopt);
    // `last` after the rows with these keys (each once) changed in place, as layOver() lays the
    // rows read again over it; where it cannot, the whole query runs again instead.
    template <typename Table>
    QCoro::Task<WatchPatch<std::vector<typename Table::Row>>>
    patchRows(Table table, Query query, std::shared_ptr<const std::vector<typename Table::Row>> last,
              std::vector<SqlValue> keys);
    // After a write to a table that holds secrets: no page with the value it replaced may stay in
    // the write-ahead file (secure_delete clears the database file's free space, not that file).
    QCoro::Task<> clearWriteAheadFileAfter(bool wroteSecrets);

    // Shared with the observer that the executor calls, which may outlive nothing of this object.
    std::shared_ptr<StreamSource<std::optional<DatabaseProblem>>> problems_;
    DatabaseConnection connection_;
    std::shared_ptr<WatchStore> watches_;
};

// ---- templates

template <typename Table>
std::size_t TypedDatabase::checkUpserts(const Table& table, const std::vector<typename Table::Companion>& companions)
{
    std::size_t values = 0;
    for (const auto& companion : companions) {
        const quint64 present = companion.presentColumns();
        const auto refusals = table.validatePresence(present, companion.nullColumns(), true);
        if (!refusals.empty())
            throw IntegrityError(integrityErrorMessage(companion.toString(), refusals));
        values += static_cast<std::size_t>(std::popcount(present));
    }
    return values;
}

template <typename Table>
void TypedDatabase::addUpserts(const Table& table, std::vector<typename Table::Companion>& companions,
                               std::size_t values, SqlBatch& batch)
{
    UpsertTexts texts(table.info(), table.createAlias(excludedAlias()).aliasedName());
    batch.reserve(batch.runs().size() + companions.size(), batch.values().size() + values);
    for (auto& companion : companions) {
        const quint64 present = companion.presentColumns();
        std::move(companion).appendValues(batch.values());
        batch.endRun(texts.text(present));
    }
}

template <typename Table>
QCoro::Task<std::vector<typename Table::Row>> TypedDatabase::fetchRows(Table table, SqlStatement statement)
{
    using Rows = std::vector<typename Table::Row>;
    // Rows are mapped on the worker; the descriptor's declaration is safe to use from any thread.
    std::function<Rows(SqliteFile&)> work = [table = std::move(table),
                                             statement = std::move(statement)](SqliteFile& file) {
        return mapRows(table, file.execute(statement).rows);
    };
    co_return co_await executor().submit<Rows>(std::move(work));
}

template <typename Table>
QCoro::Task<std::optional<typename Table::Row>> TypedDatabase::fetchSingle(Table table, SqlStatement statement,
                                                                           bool watchForm)
{
    using Row = typename Table::Row;
    std::function<std::optional<Row>(SqliteFile&)> work = [table = std::move(table), statement = std::move(statement),
                                                           watchForm](SqliteFile& file) {
        const std::vector<SqlRow> rows = file.execute(statement).rows;
        if (rows.size() > 1) {
            if (watchForm)
                throw StateError(QStringLiteral("Expected exactly one element, but got ")
                                 + QString::number(rows.size()));
            throw StateError(QStringLiteral("Too many elements"));
        }
        if (rows.empty())
            return std::optional<Row>();
        return std::optional<Row>(table.map(rows.front()));
    };
    co_return co_await executor().submit<std::optional<Row>>(std::move(work));
}

// The operations below are coroutines so that every failure, a refused companion included, comes
// out of the awaited task; each uses `table` only before its first suspension.

template <typename Table>
QCoro::Task<std::vector<typename Table::Row>> TypedDatabase::selectRows(const Table& table, Query query)
{
    SqlStatement statement = selectStatement(table.info(), query);
    co_return co_await fetchRows(table, std::move(statement));
}

template <typename Table>
QCoro::Task<std::optional<typename Table::Row>> TypedDatabase::selectSingleOrNull(const Table& table, Query query)
{
    SqlStatement statement = selectStatement(table.info(), query);
    co_return co_await fetchSingle(table, std::move(statement), false);
}

template <typename Table>
Stream<std::vector<typename Table::Row>> TypedDatabase::watchRows(const Table& table, Query query)
{
    using Result = std::vector<typename Table::Row>;
    SqlStatement statement = selectStatement(table.info(), query);
    WatchKey key(statement, std::type_index(typeid(Result)));
    // Runs only while the store is open, which it is for as long as this object lives.
    std::function<QCoro::Task<Result>()> run = [this, table, statement]() { return fetchRows(table, statement); };
    // Rows in the file's own order, keyed by their "id" text, follow an update of some in place.
    WatchPatcher<Result> patch;
    if constexpr (requires(const typename Table::Row& row) {
                      requires std::is_same_v<std::decay_t<decltype(row.id)>, QString>;
                  }) {
        if (!query.order() && !query.rowLimit() && table.primaryKey().size() == 1
            && table.primaryKey().front()->sqlName == QLatin1String("id")) {
            patch = [this, table, query](std::shared_ptr<const Result> last, std::vector<SqlValue> keys) {
                return patchRows(table, query, std::move(last), std::move(keys));
            };
        }
    }
    return watches_->watch<Result>(std::move(key), QStringList{table.actualTableName()}, std::move(run),
                                   std::move(patch));
}

template <typename Table>
QCoro::Task<WatchPatch<std::vector<typename Table::Row>>>
TypedDatabase::patchRows(Table table, Query query, std::shared_ptr<const std::vector<typename Table::Row>> last,
                         std::vector<SqlValue> keys)
{
    using Rows = std::vector<typename Table::Row>;
    using Patch = WatchPatch<Rows>;
    SqlStatement whole = selectStatement(table.info(), query);
    SqlStatement changed = selectStatement(table.info(), Query(query).whereIn(*table.primaryKey().front(), keys));
    // Planned on the worker, where the rows are mapped; laid over the last result once delivered,
    // so the rows that stayed are moved there rather than copied here and freed there.
    std::function<Patch(SqliteFile&)> work = [table = std::move(table), whole = std::move(whole),
                                              changed = std::move(changed), keys = std::move(keys),
                                              last = std::move(last)](SqliteFile& file) mutable {
        const auto keysOf = [](const Rows& rows) {
            std::vector<SqlValue> ids;
            ids.reserve(rows.size());
            for (const auto& row : rows)
                ids.emplace_back(row.id);
            return ids;
        };
        Patch patch;
        Rows fresh = mapRows(table, file.execute(changed).rows);
        std::optional<std::vector<PatchedRow>> plan = layOver(keysOf(*last), keys, keysOf(fresh));
        const std::size_t lastSize = last->size();
        // Let go before the result is back, so that the delivery may change it in place.
        last.reset();
        if (!plan) {
            patch.whole.emplace(mapRows(table, file.execute(whole).rows));
            return patch;
        }
        // Mostly the rows read again stand where they stood: then only those are replaced.
        bool inPlace = plan->size() == lastSize;
        for (std::size_t i = 0; inPlace && i < plan->size(); ++i)
            inPlace = (*plan)[i].fresh || (*plan)[i].index == i;
        patch.apply = [fresh = std::make_shared<Rows>(std::move(fresh)),
                       plan = std::make_shared<std::vector<PatchedRow>>(std::move(*plan)), inPlace](Rows& rows) {
            if (inPlace) {
                for (std::size_t i = 0; i < plan->size(); ++i)
                    if ((*plan)[i].fresh)
                        rows[i] = std::move((*fresh)[(*plan)[i].index]);
                return;
            }
            Rows patched;
            patched.reserve(plan->size());
            for (const PatchedRow& row : *plan)
                patched.push_back(std::move(row.fresh ? (*fresh)[row.index] : rows[row.index]));
            rows = std::move(patched);
        };
        return patch;
    };
    co_return co_await executor().submit<Patch>(std::move(work));
}

template <typename Table>
Stream<std::optional<typename Table::Row>> TypedDatabase::watchSingleOrNull(const Table& table, Query query)
{
    using Result = std::optional<typename Table::Row>;
    SqlStatement statement = selectStatement(table.info(), query);
    WatchKey key(statement, std::type_index(typeid(Result)));
    std::function<QCoro::Task<Result>()> run = [this, table, statement]() {
        return fetchSingle(table, statement, true);
    };
    return watches_->watch<Result>(std::move(key), QStringList{table.actualTableName()}, std::move(run));
}

template <typename Table>
QCoro::Task<qint64> TypedDatabase::insertInto(const Table& table, typename Table::Companion companion)
{
    // Everything that needs `table` happens before the first suspension.
    ensureIntegrity(table, companion, true);
    SqlStatement statement = insertStatement(table.info(), companion.toColumns());
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    const StatementResult result = co_await executor().run(std::move(statement));
    co_await clearWriteAheadFileAfter(secrets);
    notifyTables({name});
    co_return result.lastInsertRowid;
}

template <typename Table>
QCoro::Task<qint64> TypedDatabase::upsertInto(const Table& table, typename Table::Companion companion)
{
    ensureIntegrity(table, companion, true);
    const Table excluded = table.createAlias(excludedAlias());
    SqlStatement statement = upsertStatement(table.info(), companion.toColumns(), excluded.aliasedName(), true);
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    const StatementResult result = co_await executor().run(std::move(statement));
    co_await clearWriteAheadFileAfter(secrets);
    notifyTables({name});
    const SqlValue* rowid = result.rows.empty() ? nullptr : result.rows.front().find(u"rowid");
    if (!rowid || !std::holds_alternative<qint64>(*rowid))
        throw DatabaseError(QStringLiteral("The upsert into \"%1\" gave no rowid").arg(name));
    co_return std::get<qint64>(*rowid);
}

template <typename Table>
QCoro::Task<> TypedDatabase::upsertAll(const Table& table, std::vector<typename Table::Companion> companions)
{
    const std::size_t values = checkUpserts(table, companions);
    SqlBatch upserts;
    addUpserts(table, companions, values, upserts);
    if (upserts.empty())
        co_return;
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    // The batch is queued at once; the companions are let go of while the worker writes.
    QCoro::Task<> batch = runBatch(name, std::move(upserts));
    std::vector<typename Table::Companion>().swap(companions);
    co_await std::move(batch);
    co_await clearWriteAheadFileAfter(secrets);
}

template <typename Table>
QCoro::Task<> TypedDatabase::replaceWhere(const Table& table, Filter filter,
                                          std::vector<typename Table::Companion> companions)
{
    const std::size_t values = checkUpserts(table, companions);
    SqlBatch statements;
    statements.add(deleteStatement(table.info(), filter));
    addUpserts(table, companions, values, statements);
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    QCoro::Task<> batch = runBatch(name, std::move(statements));
    std::vector<typename Table::Companion>().swap(companions);
    co_await std::move(batch);
    co_await clearWriteAheadFileAfter(secrets);
}

template <typename Table>
QCoro::Task<bool> TypedDatabase::updateRow(const Table& table, typename Table::Companion companion)
{
    ensureIntegrity(table, companion, true);
    const ColumnMap columns = companion.toColumns();
    SqlStatement statement = updateRowStatement(table.info(), columns);
    std::optional<SqlValue> key;
    if (table.primaryKey().size() == 1)
        key = *columns.find(table.primaryKey().front()->sqlName);  // the statement needs it
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    const qint64 changed = co_await runCountingWrite(name, std::move(statement), std::move(key));
    co_await clearWriteAheadFileAfter(secrets && changed > 0);
    co_return changed > 0;
}

template <typename Table>
QCoro::Task<qint64> TypedDatabase::updateWhere(const Table& table, typename Table::Companion companion, Filter filter)
{
    ensureIntegrity(table, companion, false);
    const ColumnMap columns = companion.toColumns();
    if (columns.empty())
        co_return 0;
    SqlStatement statement = updateStatement(table.info(), columns, filter);
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    const qint64 changed = co_await runCountingWrite(name, std::move(statement));
    co_await clearWriteAheadFileAfter(secrets && changed > 0);
    co_return changed;
}

template <typename Table>
QCoro::Task<qint64> TypedDatabase::deleteWhere(const Table& table, Filter filter)
{
    SqlStatement statement = deleteStatement(table.info(), filter);
    const QString name = table.actualTableName();
    const bool secrets = table.info().holdsSecrets();
    const qint64 deleted = co_await runCountingWrite(name, std::move(statement));
    co_await clearWriteAheadFileAfter(secrets && deleted > 0);
    co_return deleted;
}

}  // namespace kestrune
