#include "platform/storage/qt_keychain_backend.h"

#include "platform/storage/secret_service.h"

#include <qt6keychain/keychain.h>

#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune {

// Named rather than unnamed: the backend's list of jobs in flight holds them.
namespace qt_keychain {

// One keychain job being waited for; it settles with the job's answer.
struct JobRun {
    std::optional<KeychainAnswer> answer;
    std::coroutine_handle<> waiter;
    // Given up on (dropSession): its own end, if it ever comes, only deletes it.
    bool abandoned = false;

    void settle(KeychainAnswer result)
    {
        if (answer)
            return;
        answer = std::move(result);
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }
};

// g++ 12 destroys an aggregate-initialised temporary in `co_await T{...}` twice, so the awaiter
// has a constructor, and it only points at the run, which the awaiting coroutine keeps alive.
struct JobAwaiter {
    explicit JobAwaiter(JobRun* r) : run(r) {}
    JobRun* run;
    bool await_ready() const noexcept { return run->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { run->waiter = handle; }
    void await_resume() const noexcept {}
};

}  // namespace qt_keychain

namespace {

using qt_keychain::JobAwaiter;
using qt_keychain::JobRun;

KeychainAnswer::Kind kindOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return KeychainAnswer::Kind::done;
    case QKeychain::EntryNotFound: return KeychainAnswer::Kind::notFound;
    // libsecret reports a locked collection (an unlock prompt that was dismissed) as access denied.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return KeychainAnswer::Kind::locked;
    default: return KeychainAnswer::Kind::failed;
    }
}

}  // namespace

struct QtKeychainBackend::InFlight {
    std::vector<std::pair<QPointer<QKeychain::Job>, std::shared_ptr<qt_keychain::JobRun>>> jobs;

    void prune()
    {
        std::erase_if(jobs, [](const auto& entry) { return !entry.first || entry.second->answer.has_value(); });
    }
};

namespace {

// Starts `job`; the returned run settles with its answer.
std::shared_ptr<JobRun> startJob(QKeychain::Job* job, QtKeychainBackend::InFlight& inFlight)
{
    auto run = std::make_shared<JobRun>();
    inFlight.prune();
    inFlight.jobs.emplace_back(job, run);

    // Never a plain-text copy of a secret: where qtkeychain would fall back to a settings file
    // (KDE without a wallet) the call fails instead.
    job->setInsecureFallback(false);
    // The backend calls back into the job, possibly after the store stopped waiting for it, so
    // the job is never deleted by us: it deletes itself once it has finished. Its answer is taken
    // in the finished handler, before that deletion.
    job->setAutoDelete(true);

    QObject::connect(job, &QKeychain::Job::finished, job, [run](QKeychain::Job* done) {
        if (run->abandoned) {
            // The late end of a job given up on, which no longer deletes itself: after this signal.
            done->deleteLater();
            return;
        }
        KeychainAnswer result{.kind = kindOf(done->error()), .text = {}, .detail = done->errorString()};
        if (result.detail.isEmpty() && result.kind != KeychainAnswer::Kind::done)
            result.detail = QStringLiteral("error %1").arg(static_cast<int>(done->error()));
        if (const auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done); reader && !done->error())
            result.text = reader->textData();
        run->settle(std::move(result));
    });
    QObject::connect(job, &QObject::destroyed, [run] {
        run->settle(KeychainAnswer{.kind = KeychainAnswer::Kind::failed,
                                   .text = {},
                                   .detail = QStringLiteral("the keychain job ended without a result")});
    });
    job->start();
    return run;
}

QCoro::Task<KeychainAnswer> runJob(QKeychain::Job* job, QtKeychainBackend::InFlight& inFlight)
{
    const auto run = startJob(job, inFlight);
    co_await JobAwaiter(run.get());
    co_return *run->answer;
}

}  // namespace

QtKeychainBackend::QtKeychainBackend() : inFlight_(std::make_shared<InFlight>()) {}

QtKeychainBackend::~QtKeychainBackend() = default;

QCoro::Task<KeychainAnswer> QtKeychainBackend::read(QString service, QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    co_return co_await runJob(job, *inFlight_);
}

QCoro::Task<KeychainAnswer> QtKeychainBackend::write(QString service, QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await runJob(job, *inFlight_);
}

QCoro::Task<KeychainAnswer> QtKeychainBackend::remove(QString service, QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    co_return co_await runJob(job, *inFlight_);
}

QCoro::Task<KeychainPresence> QtKeychainBackend::presence(QString service, QString key)
{
#ifdef Q_OS_LINUX
    co_return co_await secret_service::presence(std::move(service), std::move(key));
#else
    // The other keychains report a locked keychain as a failure of the call itself.
    Q_UNUSED(service);
    Q_UNUSED(key);
    co_return KeychainPresence::absent;
#endif
}

QCoro::Task<KeychainAnswer> QtKeychainBackend::unlock(QString service)
{
#ifdef Q_OS_LINUX
    co_return co_await secret_service::unlock(std::move(service));
#else
    // The other keychains prompt by themselves at the next call.
    Q_UNUSED(service);
    co_return KeychainAnswer{.kind = KeychainAnswer::Kind::done, .text = {}, .detail = {}};
#endif
}

void QtKeychainBackend::dropSession()
{
    // The keychain library runs its jobs one at a time: one that never ends holds back every
    // later one. Ending it lets the next start; it is not deleted, because the library's own
    // callback may still come for it, and then deletes it.
    inFlight_->prune();
    for (const auto& [job, run] : std::exchange(inFlight_->jobs, {})) {
        run->settle(KeychainAnswer{.kind = KeychainAnswer::Kind::failed,
                                   .text = {},
                                   .detail = QStringLiteral("the call was given up with its keychain session")});
        job->setAutoDelete(false);
        job->emitFinishedWithError(QKeychain::OtherError, QStringLiteral("given up"));
        run->abandoned = true;
    }
#ifdef Q_OS_LINUX
    secret_service::dropSession();
#endif
}

}  // namespace kestrune
