#include "platform/storage/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QTimer>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

#include <coroutine>
#include <memory>
#include <utility>

namespace kestrune {

namespace {

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;  // what a read found
};

// One keychain job being waited for: it ends with the job's result, or with the time-out.
struct JobRun {
    std::optional<JobResult> result;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    QTimer timer;

    bool settled() const { return result.has_value() || timedOut; }
    void settle()
    {
        timer.stop();
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

// g++ 12 destroys an aggregate-initialised temporary in `co_await T{...}` twice, so the awaiter
// has a constructor, and it only points at the run, which the awaiting coroutine keeps alive.
struct JobAwaiter {
    explicit JobAwaiter(JobRun* r) : run(r) {}
    JobRun* run;
    bool await_ready() const noexcept { return run->settled(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { run->waiter = handle; }
    void await_resume() const noexcept {}
};

// Starts `job`; the returned run settles with the job's result or when `limit` has passed.
std::shared_ptr<JobRun> startJob(QKeychain::Job* job, std::chrono::milliseconds limit)
{
    auto run = std::make_shared<JobRun>();

    // Never a plain-text copy of a secret: where qtkeychain would fall back to a settings file
    // (KDE without a wallet) the call fails instead.
    job->setInsecureFallback(false);
    // The backend calls back into the job, possibly after we stopped waiting for it, so the job
    // is never deleted by us: it deletes itself once it has finished. Its result is taken in the
    // finished handler, before that deletion.
    job->setAutoDelete(true);

    QObject::connect(job, &QKeychain::Job::finished, job, [run](QKeychain::Job* done) {
        if (run->settled())
            return;
        JobResult result{done->error(), done->errorString(), {}};
        if (const auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result.text = reader->textData();
        run->result = std::move(result);
        run->settle();
    });
    QObject::connect(job, &QObject::destroyed, [run] {
        if (run->settled())
            return;
        run->result = JobResult{QKeychain::OtherError, QStringLiteral("the keychain job ended without a result"), {}};
        run->settle();
    });

    run->timer.setSingleShot(true);
    // The timer belongs to `run`, so the raw pointer cannot outlive it.
    QObject::connect(&run->timer, &QTimer::timeout, [raw = run.get()] {
        if (raw->settled())
            return;
        raw->timedOut = true;
        raw->settle();
    });
    run->timer.start(limit);
    job->start();
    return run;
}

// Runs `job` to its end, at most `limit`; nothing when the time ran out.
QCoro::Task<std::optional<JobResult>> runJob(QKeychain::Job* job, std::chrono::milliseconds limit)
{
    const auto run = startJob(job, limit);
    co_await JobAwaiter(run.get());
    if (run->timedOut)
        co_return std::nullopt;
    co_return run->result;
}

SecureStoreError failure(const char* operation, const QString& key, const QString& detail)
{
    return SecureStoreError(
        QStringLiteral("Keychain %1 of %2 failed: %3").arg(QLatin1String(operation), key, detail).toStdString());
}

SecureStoreError timedOut(const char* operation, const QString& key, std::chrono::milliseconds limit)
{
    return SecureStoreError(QStringLiteral("Keychain %1 of %2 timed out after %3 ms")
                                .arg(QLatin1String(operation), key, QString::number(limit.count()))
                                .toStdString());
}

QString detailOf(const JobResult& result)
{
    if (!result.errorString.isEmpty())
        return result.errorString;
    return QStringLiteral("error %1").arg(static_cast<int>(result.error));
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName, std::chrono::milliseconds timeout)
    : serviceName_(std::move(serviceName)), timeout_(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Copied before the first suspension: the store may be gone when the job finishes.
    const auto limit = timeout_;
    auto* job = new QKeychain::ReadPasswordJob(serviceName_);
    job->setKey(key);
    const auto result = co_await runJob(job, limit);
    if (!result)
        throw timedOut("read", key, limit);
    if (result->error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (result->error != QKeychain::NoError)
        throw failure("read", key, detailOf(*result));
    co_return result->text;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    const auto limit = timeout_;
    auto* job = new QKeychain::WritePasswordJob(serviceName_);
    job->setKey(key);
    job->setTextData(value);
    const auto result = co_await runJob(job, limit);
    if (!result)
        throw timedOut("write", key, limit);
    if (result->error != QKeychain::NoError) {
        // A backend message that echoes what was being stored must not carry it any further.
        QString detail = detailOf(*result);
        if (!value.isEmpty() && detail.contains(value))
            detail = QStringLiteral("error %1").arg(static_cast<int>(result->error));
        throw failure("write", key, detail);
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    const auto limit = timeout_;
    auto* job = new QKeychain::DeletePasswordJob(serviceName_);
    job->setKey(key);
    const auto result = co_await runJob(job, limit);
    if (!result)
        throw timedOut("delete", key, limit);
    // Some backends (the macOS keychain) report deleting a missing item as "not found".
    if (result->error != QKeychain::NoError && result->error != QKeychain::EntryNotFound)
        throw failure("delete", key, detailOf(*result));
}

void preloadKeychainBackend()
{
#ifdef Q_OS_LINUX
    // The name qtkeychain loads. Resolved now: the symbols are looked up here rather than at the
    // keychain's first calls. The handle is not closed: the library is needed until the end.
    dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
#endif
}

}  // namespace kestrune
