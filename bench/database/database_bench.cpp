// Batch upsert of 10,000 commits through AppDatabase::insertCommits against a plain loop over one
// prepared statement in one transaction on a file of the same layout, and the time from a write to
// a watcher's new result.
#include "core/database/database.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

constexpr int kCommits = 10'000;

// A data folder of its own for each database made here.
class DataFolder {
public:
    // The folder member exists before this body runs, so its path is valid here. Each benchmark
    // declares its DataFolder ahead of its AppDatabase: the database then finds the override when
    // it opens, and is destroyed before the override is cleared and the folder removed.
    DataFolder() { paths::overrideDataDirectory(dir_.path()); }
    ~DataFolder() { paths::clearDataDirectoryOverride(); }
    QString file() const { return QDir(dir_.path()).filePath(QStringLiteral("kestrune.sqlite")); }

private:
    QTemporaryDir dir_;
};

// One commit as UTF-8 strings, the form the plain loop can bind without converting anything inside
// the timed part.
struct CommitData {
    std::string sha, repositoryId, author, message;
    qint64 committedAt;
};

// Both insert benchmarks take their rows from here, and the rows depend on the index alone, so the
// two write the same data.
std::vector<CommitData> commitData()
{
    std::vector<CommitData> data;
    data.reserve(kCommits);
    for (int i = 0; i < kCommits; ++i) {
        char sha[41];
        // The unsigned product wraps at 32 bits, and because the multiplier is odd no two indices
        // share a result, so no row of a batch hits the conflict clause. The keys also arrive out
        // of order: 1 gives 9e3779b1 and 2 gives 3c6ef362, each padded with zeros to 40 digits.
        // The 41st byte holds the terminator.
        std::snprintf(sha, sizeof sha, "%040x", i * 2654435761u);
        data.push_back({sha, "5f0c6a4e-2b7d-4c1e-9a43-7e1d2c3b4a59", "Ada Lovelace",
                        "Refactor the scheduler so that iterations no longer overlap (#" + std::to_string(i) + ")",
                        1'700'000'000'000 + qint64(i) * 60'000});
    }
    return data;
}

// The conversion to QString happens here, before the timed loop, so it doesn't count against
// AppDatabase.
std::vector<CommitsCompanion> companionsOf(const std::vector<CommitData>& data)
{
    std::vector<CommitsCompanion> companions;
    companions.reserve(data.size());
    for (const CommitData& c : data)
        companions.push_back({.sha = QString::fromStdString(c.sha),
                              .repositoryId = QString::fromStdString(c.repositoryId),
                              .author = QString::fromStdString(c.author),
                              .message = QString::fromStdString(c.message),
                              .committedAt = c.committedAt});
    return companions;
}

// Takes the three codes that mean success for open, prepare, exec and step; for others it throws
// with the connection's latest message, so it must run before another call on that connection
// replaces the message.
void check(int code, sqlite3* db)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

void BM_InsertCommitsThroughAppDatabase(benchmark::State& state)
{
    DataFolder dataFolder;
    AppDatabase db;
    const auto companions = companionsOf(commitData());
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the table and copying the batch happen off the clock. Without the delete, later
        // iterations would measure updates of existing rows; without the copy, the move below
        // would leave nothing for the next iteration.
        async::waitFor(db.runRaw(QStringLiteral("DELETE FROM commits")));
        auto batch = companions;
        state.ResumeTiming();
        async::waitFor(db.insertCommits(std::move(batch)));
    }
    state.SetItemsProcessed(state.iterations() * kCommits);
}

// The same upsert bound and stepped by hand, on a file that AppDatabase created.
void BM_InsertCommitsPlainLoop(benchmark::State& state)
{
    DataFolder dataFolder;
    {
        // The query is waited for so that the file and its tables exist, and the scope closes this
        // database before the plain connection opens the same file.
        AppDatabase creator;
        async::waitFor(creator.selectRaw(QStringLiteral("SELECT 1")));
    }
    sqlite3* db = nullptr;
    check(sqlite3_open(dataFolder.file().toUtf8().constData(), &db), db);
    exec(db, "PRAGMA secure_delete = ON");
    // The file is journaled ahead already (the mode is kept in it); the sync level is per connection.
    exec(db, "PRAGMA synchronous = NORMAL");
    const char* sql = "INSERT INTO \"commits\" (\"sha\", \"repository_id\", \"author\", \"message\", \"committed_at\") "
                      "VALUES (?, ?, ?, ?, ?) ON CONFLICT (\"sha\") DO UPDATE SET \"sha\" = \"excluded\".\"sha\", "
                      "\"repository_id\" = \"excluded\".\"repository_id\", \"author\" = \"excluded\".\"author\", "
                      "\"message\" = \"excluded\".\"message\", \"committed_at\" = \"excluded\".\"committed_at\"";
    sqlite3_stmt* stmt = nullptr;
    // Prepared once for the whole benchmark, so the loop measures binding and stepping but no SQL
    // parsing.
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
    const auto data = commitData();
    for (auto _ : state) {
        state.PauseTiming();
        exec(db, "DELETE FROM commits");
        state.ResumeTiming();
        exec(db, "BEGIN");
        for (const CommitData& c : data) {
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That holds
            // because the strings belong to `data`, which isn't changed and outlives the last
            // step.
            sqlite3_bind_text(stmt, 1, c.sha.data(), int(c.sha.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, c.repositoryId.data(), int(c.repositoryId.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, c.author.data(), int(c.author.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, c.message.data(), int(c.message.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 5, c.committedAt);
            check(sqlite3_step(stmt), db);
            // A statement that has been stepped must be reset before it takes new bindings. The
            // old bindings stay until the next row overwrites all five.
            sqlite3_reset(stmt);
        }
        exec(db, "COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * kCommits);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// From the start of a write to the moment a listener holds the watch's new result.
void BM_WriteToWatcherResult(benchmark::State& state)
{
    DataFolder dataFolder;
    AppDatabase db;
    std::vector<WorkspacesCompanion> rows;
    for (int i = 0; i < state.range(0); ++i) {
        auto row = WorkspacesCompanion{
            .id = QStringLiteral("w%1").arg(i), .name = QStringLiteral("Workspace %1").arg(i), .createdAt = qint64(i)};
        async::waitFor(db.insertWorkspace(row));
        rows.push_back(std::move(row));
    }
    int results = 0;
    QEventLoop* waiting = nullptr;
    Subscription subscription = db.watchAllWorkspaces().listen([&](const std::vector<Workspace>&) {
        ++results;
        if (waiting)
            waiting->quit();
    });
    // Waits until `count` results have come in. The count is checked before the loop starts
    // because a quit() sent earlier has no effect on a later exec(), which would then wait for a
    // delivery that has already happened.
    auto awaitResult = [&](int count) {
        QEventLoop loop;
        waiting = &loop;
        if (results < count)
            loop.exec();
        waiting = nullptr;
    };
    // The watch's first result comes from listening, not from a write; taking it here keeps it
    // from ending the first measured wait.
    awaitResult(1);
    std::size_t next = 0;
    for (auto _ : state) {
        const int expected = results + 1;
        // The rows go back in turn with the values they already hold, so the watch must deliver
        // even when a write changes no value.
        auto row = rows[next++ % rows.size()];
        // Started without waiting, so that the measured span ends with the listener's result and
        // not with the write's own completion.
        async::startDetached(db.updateWorkspace(std::move(row)), QStringLiteral("benchmark write"));
        awaitResult(expected);
    }
    // Let the last deliveries come home before the database goes.
    async::waitFor(db.selectRaw(QStringLiteral("SELECT 1")));
}

}  // namespace

// Real time sets the iteration count, and the CPU time covers the whole process, so work done on
// other threads is counted as well. The plain loop is registered the same way to keep the figures
// comparable.
BENCHMARK(BM_InsertCommitsThroughAppDatabase)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_InsertCommitsPlainLoop)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// The argument is the number of workspaces in the watched table, which shows how the delay grows
// with the size of the result.
BENCHMARK(BM_WriteToWatcherResult)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
