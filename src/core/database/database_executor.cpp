/*
 * Runs database work one job at a time on a worker thread and brings each result back through
 * events posted to `receiver_`. A job passes from `enqueue` to `workerLoop`, which runs its
 * `before`, opens the file if needed, runs its `work` and posts its `done`. `mutex_` guards the
 * queue, `busy_` and `stopping_`; the file and its opening state belong to the worker, the two job
 * counters to the caller's thread. Reopening and moving the file are jobs too, so they keep their
 * place among the statements.
 */
#include "core/database/database_executor.h"

#include "core/database/errors.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace kestrune {

DatabaseExecutor::DatabaseExecutor(Locator locator, Setup setup)
    : locator_(std::move(locator)), setup_(std::move(setup)), receiver_(std::make_unique<QObject>())
{
}

// Joining comes before the members are destroyed, so the worker can still post to `receiver_`
// while it empties the queue.
DatabaseExecutor::~DatabaseExecutor()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void DatabaseExecutor::enqueue(Job job)
{
    // Needs no lock: `queued_` is touched on the caller's thread alone, and the worker reads the
    // number from its job.
    job.number = ++queued_;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (!worker_.joinable())
            worker_ = std::thread([this] { workerLoop(); });
    }
    wake_.notify_one();
}

void DatabaseExecutor::workerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                break;  // stopping, and everything queued has run
            job = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop; otherwise `settle` could see an empty queue and
            // an idle worker while this job was still to run.
            busy_ = true;
        }
        // Must precede the opening check: a `before` that calls `closeOnWorker` clears
        // `openAttempted_`, which makes this same job open the file again.
        if (job.before)
            job.before();
        if (!openAttempted_)
            openOnWorker();
        job.work(file_.get(), openError_);
        QMetaObject::invokeMethod(
            receiver_.get(),
            [this, number = job.number, done = std::move(job.done)] {
                // Updated before `done`, which may resume a caller that asks for `lastDelivered`.
                delivered_ = number;
                done();
            },
            Qt::QueuedConnection);
        {
            // Cleared after the completion is posted, so whoever sees the worker idle finds the
            // event already waiting.
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
    // The file is closed on the thread that used it.
    file_.reset();
}

void DatabaseExecutor::openOnWorker()
{
    // Set before trying, so a failed opening is not repeated for each job; `openError_` answers
    // them instead.
    openAttempted_ = true;
    openError_ = nullptr;
    try {
        path_ = locator_();
        auto file = SqliteFile::open(path_);
        if (setup_)
            setup_(*file);
        // Kept only once the setup has succeeded. If it throws, the local `file` closes and
        // `file_` stays null.
        file_ = std::move(file);
    } catch (...) {
        openError_ = std::current_exception();
        log::console(QStringLiteral("[Database] Opening failed: ") + async::describe(openError_));
    }
    // Posted ahead of the completion of the job that caused the opening, so the observer hears of
    // a failure before that job's caller resumes.
    report(DatabaseProblem::of(openError_, path_, true));
}

// Leaves `path_` alone, since `moveAsideAndReopen` still needs it after closing.
void DatabaseExecutor::closeOnWorker()
{
    file_.reset();
    openAttempted_ = false;
    openError_ = nullptr;
}

void DatabaseExecutor::report(std::optional<DatabaseProblem> problem)
{
    if (!observer_)
        return;
    QMetaObject::invokeMethod(
        receiver_.get(), [observer = observer_, problem = std::move(problem)] { observer(problem); },
        Qt::QueuedConnection);
}

void DatabaseExecutor::noteFailure(const std::exception_ptr& failure)
{
    if (std::optional<DatabaseProblem> problem = DatabaseProblem::of(failure, path_, false))
        report(std::move(problem));
}

QCoro::Task<> DatabaseExecutor::reopen()
{
    // The work is empty because the loop does the opening; an opening error reaches the caller
    // through `post`.
    return awaitResult<void>(post<void>([](SqliteFile&) {}, [this] { closeOnWorker(); }));
}

QCoro::Task<QString> DatabaseExecutor::moveAsideAndReopen(std::function<QString(const QString& path)> movedPath)
{
    struct Outcome {
        QString moved;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    // Exceptions are stored in `outcome`, as nothing in `workerLoop` catches them and one escaping
    // the thread would end the program. `work` rethrows it after the file has been opened again;
    // if that opening fails, its error is reported instead.
    auto before = [this, outcome, movedPath = std::move(movedPath)] {
        closeOnWorker();
        try {
            if (path_.isEmpty())
                throw DatabaseError(QStringLiteral("There is no database file to move aside"));
            const QString target = movedPath(path_);
            // The main file first: when it cannot move, nothing has changed. The two others go with
            // it under the same name, so that the moved file still opens with what they hold.
            std::vector<std::pair<QString, QString>> done;
            for (const char* suffix : {"", "-wal", "-shm"}) {
                const QString from = path_ + QLatin1String(suffix);
                const QString to = target + QLatin1String(suffix);
                // The companion files may be absent, but a missing main file is a failure.
                if (*suffix && !QFile::exists(from))
                    continue;
                if (QFile::exists(to) || !QFile::rename(from, to)) {
                    // Undone newest first: if "-shm" fails, "-wal" goes back, then the main file.
                    for (auto it = done.rbegin(); it != done.rend(); ++it)
                        QFile::rename(it->second, it->first);
                    throw DatabaseError(QStringLiteral("%1 could not be renamed to %2").arg(from, to));
                }
                done.emplace_back(from, to);
            }
            outcome->moved = target;
            log::console(QStringLiteral("[Database] Moved %1 aside to %2").arg(path_, target));
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    };
    auto work = [outcome](SqliteFile&) {
        if (outcome->failure)
            std::rethrow_exception(outcome->failure);
        return outcome->moved;
    };
    return awaitResult<QString>(post<QString>(std::move(work), std::move(before)));
}

void DatabaseExecutor::settle()
{
    constexpr int kRounds = 16;
    // With 3 jobs queued and delivered, 3 == 3 ends the loop. If the third caller queues a fourth,
    // 3 != 4 and another round waits for it.
    for (int round = 0; round < kRounds; ++round) {
        {
            std::unique_lock lock(mutex_);
            if (!worker_.joinable())
                return;  // nothing was ever queued
            idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
        }
        // Every finished job has posted its completion by now; deliver them here and now.
        QCoreApplication::sendPostedEvents(receiver_.get(), 0);
        // Done once every job queued so far has been handed over. One that a resumed caller has
        // just queued may already be off the queue, running on the worker.
        if (delivered_ == queued_)
            return;
    }
}

QCoro::Task<StatementResult> DatabaseExecutor::run(SqlStatement statement)
{
    // The statement moves into the job, so it outlives this call until the worker runs it.
    return submit<StatementResult>(
        [statement = std::move(statement)](SqliteFile& file) { return file.execute(statement); });
}

QCoro::Task<std::vector<StatementResult>> DatabaseExecutor::runInTransaction(std::vector<SqlStatement> statements)
{
    return submit<std::vector<StatementResult>>(
        [statements = std::move(statements)](SqliteFile& file) { return file.executeInTransaction(statements); });
}

QCoro::Task<std::vector<qint64>> DatabaseExecutor::runBatch(SqlBatch batch)
{
    return submit<std::vector<qint64>>(
        [batch = std::move(batch)](SqliteFile& file) { return file.executeBatch(batch); });
}

}  // namespace kestrune
