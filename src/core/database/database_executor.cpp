#include "core/database/database_executor.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kestrune {

DatabaseExecutor::DatabaseExecutor(Locator locator, Setup setup)
    : locator_(std::move(locator)), setup_(std::move(setup)), receiver_(std::make_unique<QObject>())
{
}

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
            busy_ = true;
        }
        if (!openAttempted_)
            openOnWorker();
        job.work(file_.get(), openError_);
        QMetaObject::invokeMethod(
            receiver_.get(),
            [this, number = job.number, done = std::move(job.done)] {
                delivered_ = number;
                done();
            },
            Qt::QueuedConnection);
        {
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
    openAttempted_ = true;
    try {
        auto file = SqliteFile::open(locator_());
        if (setup_)
            setup_(*file);
        file_ = std::move(file);
    } catch (...) {
        openError_ = std::current_exception();
    }
}

void DatabaseExecutor::settle()
{
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        {
            std::unique_lock lock(mutex_);
            if (!worker_.joinable())
                return;  // nothing was ever queued
            idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
        }
        // Every finished job has posted its completion by now; deliver them here and now.
        QCoreApplication::sendPostedEvents(receiver_.get(), 0);
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return;
    }
}

QCoro::Task<StatementResult> DatabaseExecutor::run(SqlStatement statement)
{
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
