// The worker: statements run there one after another, values are bound, results and errors come
// back to the caller's thread, and a group of statements is all or nothing.
#include "core/database/database.h"
#include "sqlite_fixture.h"
#include "support/temp_data_folder.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kestrune;
using kestrune::test::run;

namespace {

// Reports the thread on which the coroutine goes on after its wait, not the one that ran the
// statement. `db` is held by reference and must outlive the task.
QCoro::Task<QThread*> threadAfterAwait(AppDatabase& db)
{
    co_await db.selectRaw("SELECT 1");
    co_return QThread::currentThread();
}

// `dismissed` is bound unchecked, so a value such as 2 reaches the table's CHECK and makes the
// insert fail. The tests here insert these rows without a workspace "w1".
SqlStatement insightInsert(const QString& id, qint64 dismissed)
{
    return {"INSERT INTO insights (id, workspace_id, type, severity, title, explanation, is_dismissed, created_at) "
            "VALUES (?, 'w1', 'risk', 3, 'T', 'E', ?, 1)",
            {id, dismissed}};
}

// Each row must have a text column named "id": `find` gives a null pointer for a column that isn't
// there, and it is dereferenced unchecked.
QStringList ids(const std::vector<SqlRow>& rows)
{
    QStringList out;
    for (const SqlRow& row : rows)
        out << std::get<QString>(*row.find(u"id"));
    return out;
}

}  // namespace

TEST(Worker, StatementsRunOnTheWorkerAndResultsComeBackToTheCallersThread)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    // The job runs on the worker with the open file at hand; here it just returns its thread,
    // which must differ from the caller's.
    QThread* worker = run(db.executor().submit<QThread*>([](SqliteFile&) { return QThread::currentThread(); }));
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(run(threadAfterAwait(db)), QThread::currentThread());
}

TEST(Worker, StatementsRunInTheOrderTheyWereIssued)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    std::vector<QCoro::Task<>> writes;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        // Padded to two digits with zeros, so 7 becomes "w07" and 39 becomes "w39".
        const QString id = QString("w%1").arg(i, 2, 10, QChar('0'));
        expected << id;
        // Issued without waiting: each write only queues.
        writes.push_back(
            db.runRaw("INSERT INTO workspaces (id, name, created_at) VALUES (?, ?, ?)", {id, QString("n"), qint64(i)}));
    }
    // Queued behind the 40 writes, none of which has been waited for. It can find all their rows
    // in the order of issue just because the worker takes one job after another.
    const auto rows = run(db.selectRaw("SELECT id FROM workspaces ORDER BY rowid"));
    EXPECT_EQ(ids(rows), expected);
    // Waited for after the comparison, so the waiting can't be what put the writes in order. A
    // write that failed raises its error here.
    for (auto& w : writes)
        run(std::move(w));
}

TEST(Worker, ValuesAreBoundNeverSpliced)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    // Pasted into the statement, this text would close the quote and the parenthesis and drop the
    // table. Bound, it is stored and found again character for character.
    const QString hostile = "x'); DROP TABLE workspaces; --";
    run(db.runRaw("INSERT INTO workspaces (id, name, created_at) VALUES (?, ?, ?)",
                  {hostile, QString("é ✓"), qint64(1)}));
    const auto rows = run(db.selectRaw("SELECT id, name FROM workspaces WHERE id = ?", {hostile}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<QString>(*rows[0].find(u"id")), hostile);
    EXPECT_EQ(std::get<QString>(*rows[0].find(u"name")), "é ✓");
    // The empty text is text, not NULL.
    run(db.runRaw("UPDATE workspaces SET name = ?", {QString()}));
    EXPECT_EQ(run(db.selectRaw("SELECT name FROM workspaces"))[0].values()[0], SqlValue(QString("")));
}

TEST(Worker, AStatementReportsChangedRowsAndReturningRows)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    auto& executor = db.executor();
    const QString upsert = "INSERT INTO workspaces (id, name, created_at) VALUES (?, ?, 1) "
                           "ON CONFLICT (id) DO UPDATE SET name = excluded.name RETURNING rowid";
    const StatementResult first = run(executor.run({upsert, {QString("w1"), QString("One")}}));
    // This second row moves last_insert_rowid away from "w1". If the rows get 1 and 2, the upsert
    // below returns rowid 1 while last_insert_rowid stays at 2; without this insert the two would
    // be equal.
    run(executor.run({upsert, {QString("w2"), QString("Two")}}));
    // The update branch leaves last_insert_rowid alone; RETURNING gives the written row.
    const StatementResult again = run(executor.run({upsert, {QString("w1"), QString("Uno")}}));
    ASSERT_EQ(again.rows.size(), 1u);
    EXPECT_EQ(again.rows[0].values()[0], first.rows[0].values()[0]);
    EXPECT_NE(again.lastInsertRowid, std::get<qint64>(first.rows[0].values()[0]));
    EXPECT_EQ(again.changes, 1);

    EXPECT_EQ(run(executor.run({"UPDATE workspaces SET created_at = 2", {}})).changes, 2);
    EXPECT_EQ(run(executor.run({"UPDATE workspaces SET created_at = 3 WHERE id = 'none'", {}})).changes, 0);
    EXPECT_EQ(run(executor.run({"SELECT * FROM workspaces", {}})).changes, 0);
}

TEST(Worker, AGroupOfStatementsIsAllOrNothing)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    auto& executor = db.executor();
    // The third insert breaks the boolean CHECK.
    try {
        run(executor.runInTransaction(
            {insightInsert("i1", 0), insightInsert("i2", 1), insightInsert("i3", 2), insightInsert("i4", 0)}));
        FAIL() << "the group should fail";
    } catch (const SqliteError& e) {
        // The extended code tells a CHECK from a duplicate key or a missing value, which share the
        // plain SQLITE_CONSTRAINT.
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_CHECK);
    }
    // "i1" and "i2" had been inserted before "i3" failed, so an empty table means that they were
    // rolled back.
    EXPECT_TRUE(run(db.selectRaw("SELECT id FROM insights")).empty());

    // The connection stays usable, and a group that succeeds stays.
    const auto results = run(executor.runInTransaction({insightInsert("i1", 0), insightInsert("i2", 1)}));
    // One result for each statement, in the order given. The ids are those of the failed group, so
    // a row left over from it would make this one fail on the primary key.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].changes, 1);
    EXPECT_EQ(ids(run(db.selectRaw("SELECT id FROM insights ORDER BY id"))), (QStringList{"i1", "i2"}));
    // An empty group is no error and gives an empty list of results.
    EXPECT_TRUE(run(executor.runInTransaction({})).empty());
}

TEST(Worker, RefusedStatementsFailAloneAndLeaveTheConnectionUsable)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    struct Case {
        const char* what;
        QString sql;
        std::vector<SqlValue> arguments;
        const char* fragment;  // expected in the message
    };
    // The first statement of the first text is valid by itself, so its refusal must come before
    // anything runs. The last case takes just the SQL of `insightInsert` and passes the values
    // separately.
    const Case cases[] = {
        {"two statements in one text", "CREATE TABLE a (x); CREATE TABLE b (x)", {}, "holds more"},
        {"too few values", "SELECT ?, ?", {qint64(1)}, "takes 2 values but 1 were given"},
        {"a syntax error", "SELEC 1", {}, "syntax error"},
        {"a boolean outside 0 and 1", insightInsert("i9", 2).sql, {QString("i9"), qint64(2)}, "CHECK constraint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            run(db.runRaw(c.sql, c.arguments));
            ADD_FAILURE() << "should have been refused";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.fragment)) << e.what();
        }
    }
    // Nothing of the two-statement text ran.
    EXPECT_TRUE(run(db.selectRaw("SELECT name FROM sqlite_master WHERE name IN ('a', 'b')")).empty());
    EXPECT_EQ(run(db.selectRaw("SELECT 1 AS one"))[0].values()[0], SqlValue(qint64(1)));
}

TEST(Worker, RawQueriesGiveNamedColumnsOfEveryStorageClass)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    const auto rows = run(db.selectRaw("SELECT COUNT(*) as count, 1.5 AS r, 'x' AS t, x'00ff' AS b, NULL AS n"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].columnNames(), (QStringList{"count", "r", "t", "b", "n"}));
    // The blob is built with its length, 2, because its first byte is zero and would end a plain C
    // string.
    EXPECT_EQ(rows[0].values(),
              (std::vector<SqlValue>{qint64(1), 1.5, QString("x"), QByteArray("\x00\xff", 2), SqlValue{}}));
    // A missing column gives a null pointer, unlike column "n", which is there and holds NULL.
    EXPECT_EQ(rows[0].find(u"missing"), nullptr);
}

// What callers resumed by their results queue in turn is handed over as well, also a job the worker
// has already taken off the queue when the round ends: a coroutine left waiting on it would hold
// everything it refers to for ever.
TEST(Worker, SettleHandsOverTheJobsThatResumedCallersQueue)
{
    test::TempDataFolder folder;
    AppDatabase db;
    DatabaseExecutor& executor = db.executor();
    // Atomic because the worker writes it while the caller's thread reads it. `done` needs no such
    // care: the coroutine changes it on the caller's thread.
    std::atomic<int> taken = 0;
    int done = 0;
    // The captures live in this lambda object and not in the coroutine's frame, so `chain` has to
    // stay alive until the coroutine has finished.
    const auto chain = [&]() -> QCoro::Task<> {
        for (int step = 1; step <= 3; ++step) {
            QCoro::Task<int> next = executor.submit<int>([&taken, step](SqliteFile&) {
                taken = step;
                // Keeps the job unfinished while the coroutine moves on to its `co_await`, so the
                // job is neither queued nor delivered at that moment.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return step;
            });
            // On the worker now, no longer in the queue.
            while (taken < step)
                std::this_thread::yield();
            co_await std::move(next);
            ++done;
        }
    };
    // The coroutine starts at the call and runs to its first wait, so job 1 is with the worker
    // when `settle` begins. Delivering it queues job 2, and that one job 3.
    QCoro::Task<> steps = chain();
    executor.settle();
    EXPECT_EQ(done, 3);
    // Nothing is outstanding: the last job queued is also the last one whose result was handed
    // over.
    EXPECT_EQ(executor.lastDelivered(), executor.lastQueued());
}
