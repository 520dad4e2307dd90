#pragma once
// The lazily opened executor of the database: one background worker thread that owns the SQLite
// file and runs work one item after another. Callers on the event loop await the result as a
// QCoro::Task; the result comes back to the thread that made the executor.
//
// Nothing happens at construction. The first submitted work starts the worker, which opens the
// file (locate, open, set up the schema) before running anything. When opening fails, that error
// is the result of the work that started it and of every later one, until reopen() is asked for.
// Each opening, and each statement that finds the file damaged, tells the problem observer what
// it means for the file. Destruction runs the work already queued, then stops and joins the worker.

#include "core/database/database_problem.h"
#include "core/database/sqlite_file.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace kestrune {

class DatabaseExecutor {
public:
    // Runs on the worker when opening: the path of the file, or an exception.
    using Locator = std::function<QString()>;
    // Runs on the worker right after the file is open: brings the schema up to date or throws.
    using Setup = std::function<void(SqliteFile&)>;
    // Runs on the thread that made the executor: after every opening (nothing when it succeeded),
    // and when a statement found the file damaged.
    using ProblemObserver = std::function<void(const std::optional<DatabaseProblem>&)>;

    DatabaseExecutor(Locator locator, Setup setup);
    ~DatabaseExecutor();
    DatabaseExecutor(const DatabaseExecutor&) = delete;
    DatabaseExecutor& operator=(const DatabaseExecutor&) = delete;

    // Set before the first work is submitted.
    void setProblemObserver(ProblemObserver observer) { observer_ = std::move(observer); }

    // Runs `work` on the worker with the open file; its result or exception comes back.
    template <typename R>
    QCoro::Task<R> submit(std::function<R(SqliteFile&)> work);

    // After the work queued before it: closes the file and opens it again, also after a failed
    // opening. Fails with the opening's failure, which then holds for the work after it.
    QCoro::Task<> reopen();
    // After the work queued before it: closes the file, renames it and its "-wal" and "-shm" files
    // to the path that `movedPath` gives for it (the two others with their suffixes), and opens a
    // new file at the old path. Gives the path the old file went to. A rename that fails undoes
    // the renames before it and is the failure; then the old file opens again.
    QCoro::Task<QString> moveAsideAndReopen(std::function<QString(const QString& path)> movedPath);

    // One statement, values bound.
    QCoro::Task<StatementResult> run(SqlStatement statement);
    // Statements in order inside one transaction; all or nothing.
    QCoro::Task<std::vector<StatementResult>> runInTransaction(std::vector<SqlStatement> statements);
    // The runs of a batch in order inside one transaction; all or nothing. Gives each run's count
    // of changed rows.
    QCoro::Task<std::vector<qint64>> runBatch(SqlBatch batch);

    // Blocks until the queued work has run and hands its results to their callers, so that no
    // awaiting coroutine is left suspended for ever when the database goes. Work that those callers
    // queue in turn is settled as well, a bounded number of rounds. Call on the owning thread,
    // while everything the awaiting callers touch is still alive.
    void settle();

    // Jobs are numbered in the order they are queued, from 1; the worker runs them in that order.
    // The number of the job queued last (0 before the first). Caller's thread only.
    quint64 lastQueued() const { return queued_; }
    // The number of the job whose result was handed over last: while a caller resumed by its
    // result runs, that job's number. Caller's thread only.
    quint64 lastDelivered() const { return delivered_; }

private:
    struct Job {
        std::function<void(SqliteFile*, std::exception_ptr)> work;  // runs on the worker
        std::function<void()> done;                                 // runs on the caller's thread
        std::function<void()> before;  // on the worker, before the file is opened if it is not
        quint64 number = 0;            // set when queued
    };

    // The result of one submitted piece of work, shared by the worker and the awaiting coroutine.
    template <typename R>
    struct Pending {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
        bool finished = false;           // caller's thread only
        std::coroutine_handle<> waiter;  // caller's thread only
    };

    template <typename R>
    struct PendingAwaiter {
        Pending<R>* pending;
        bool await_ready() const noexcept { return pending->finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
        void await_resume() const noexcept {}
    };

    // Queues the work; completion is delivered by an event on the caller's thread, which cannot
    // arrive before the caller has suspended on the result.
    template <typename R>
    std::shared_ptr<Pending<R>> post(std::function<R(SqliteFile&)> work, std::function<void()> before = {});

    template <typename R>
    static QCoro::Task<R> awaitResult(std::shared_ptr<Pending<R>> pending);

    void enqueue(Job job);
    void workerLoop();
    void openOnWorker();
    // Closes the file so that the next work opens it again.
    void closeOnWorker();
    // Tells the observer, on the owner's thread.
    void report(std::optional<DatabaseProblem> problem);
    // A statement's failure that says the file is damaged is reported.
    void noteFailure(const std::exception_ptr& failure);

    Locator locator_;
    Setup setup_;
    ProblemObserver observer_;
    // Lives on the thread that made the executor; completions are delivered through it. Queued
    // completions die with it, so none reaches a destroyed executor.
    std::unique_ptr<QObject> receiver_;
    // Caller's thread only.
    quint64 queued_ = 0;
    quint64 delivered_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool busy_ = false;  // a job is running on the worker
    std::condition_variable idle_;
    bool stopping_ = false;
    std::thread worker_;

    // Worker-only state.
    bool openAttempted_ = false;
    std::exception_ptr openError_;
    std::unique_ptr<SqliteFile> file_;
    QString path_;  // where the file was last looked for; empty before
};

template <typename R>
std::shared_ptr<DatabaseExecutor::Pending<R>> DatabaseExecutor::post(std::function<R(SqliteFile&)> work,
                                                                     std::function<void()> before)
{
    auto pending = std::make_shared<Pending<R>>();
    auto body = [this, work = std::move(work), pending](SqliteFile* file, std::exception_ptr openError) {
        if (openError) {
            pending->error = openError;
            return;
        }
        try {
            if constexpr (std::is_void_v<R>) {
                work(*file);
                pending->value = true;
            } else {
                pending->value.emplace(work(*file));
            }
        } catch (...) {
            pending->error = std::current_exception();
            noteFailure(pending->error);
        }
    };
    auto done = [pending] {
        pending->finished = true;
        if (auto waiter = std::exchange(pending->waiter, nullptr))
            waiter.resume();
    };
    enqueue(Job{std::move(body), std::move(done), std::move(before)});
    return pending;
}

template <typename R>
QCoro::Task<R> DatabaseExecutor::awaitResult(std::shared_ptr<Pending<R>> pending)
{
    PendingAwaiter<R> awaiter{pending.get()};
    co_await awaiter;
    if (pending->error)
        std::rethrow_exception(pending->error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*pending->value);
}

template <typename R>
QCoro::Task<R> DatabaseExecutor::submit(std::function<R(SqliteFile&)> work)
{
    return awaitResult<R>(post<R>(std::move(work)));
}

}  // namespace kestrune
