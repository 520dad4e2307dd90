#include "platform/storage/keychain_secure_store.h"

#include "platform/async/task.h"
#include "platform/storage/qt_keychain_backend.h"

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

#include <chrono>
#include <optional>
#include <utility>

namespace kestrune {

namespace {

using Kind = KeychainAnswer::Kind;
using Reason = SecureStoreError::Reason;

SecureStoreError failure(const char* operation, const QString& key, const QString& detail,
                         Reason reason = Reason::unavailable)
{
    return SecureStoreError(
        QStringLiteral("Keychain %1 of %2 failed: %3").arg(QLatin1String(operation), key, detail).toStdString(),
        reason);
}

SecureStoreError lockedFailure(const char* operation, const QString& key)
{
    return failure(operation, key, QStringLiteral("the keyring is locked"), Reason::locked);
}

QString timedOutText(const char* operation, const QString& key, std::chrono::milliseconds limit)
{
    return QStringLiteral("Keychain %1 of %2 timed out after %3 ms")
        .arg(QLatin1String(operation), key, QString::number(limit.count()));
}

// One backend call, bounded by `limit`: a call that has not answered in time raises.
template <typename T>
QCoro::Task<T> bounded(QCoro::Task<T> call, const char* operation, QString key, std::chrono::milliseconds limit)
{
    try {
        co_return co_await async::withTimeout(std::move(call), limit, QString());
    } catch (const async::TimeoutError&) {
    }
    throw SecureStoreError(timedOutText(operation, key, limit).toStdString());
}

// Raises unless `presence` says the keychain holds nothing under the key.
void requireNothing(KeychainPresence presence, const char* operation, const QString& key)
{
    switch (presence) {
    case KeychainPresence::absent: return;
    case KeychainPresence::locked: throw lockedFailure(operation, key);
    case KeychainPresence::present: throw failure(operation, key, QStringLiteral("the item is still stored"));
    case KeychainPresence::unreachable: break;
    }
    throw failure(operation, key, QStringLiteral("the keychain did not say whether the item is stored"));
}

// Where a call found nothing or deleted the item: whether the keychain really holds nothing.
QCoro::Task<> requireAbsent(std::shared_ptr<KeychainBackend> backend, QString service, const char* operation,
                            QString key, std::chrono::milliseconds limit)
{
    requireNothing(co_await bounded(backend->presence(service, key), operation, key, limit), operation, key);
}

}  // namespace

// The calls that wait on the unlock prompt, and who hears of it.
struct KeychainSecureStore::Prompts {
    int waiting = 0;
    std::function<void(bool)> listener;

    void add(int change)
    {
        const bool before = waiting > 0;
        waiting += change;
        if (before != (waiting > 0) && listener)
            listener(waiting > 0);
    }
};

namespace {

using SharedPrompts = std::shared_ptr<KeychainSecureStore::Prompts>;

struct Limits {
    std::chrono::milliseconds call;
    std::chrono::milliseconds unlock;
};

// Counts a call as waiting on the prompt for as long as it lives.
class PromptWait {
public:
    explicit PromptWait(SharedPrompts prompts) : prompts_(std::move(prompts)) { prompts_->add(1); }
    ~PromptWait() { prompts_->add(-1); }
    PromptWait(const PromptWait&) = delete;
    PromptWait& operator=(const PromptWait&) = delete;

private:
    SharedPrompts prompts_;
};

// What the keychain says of the item while a call of it has not answered; unreachable also when
// it does not say it in time.
QCoro::Task<KeychainPresence> probe(std::shared_ptr<KeychainBackend> backend, QString service, QString key,
                                    std::chrono::milliseconds limit)
{
    try {
        co_return co_await async::withTimeout(backend->presence(service, key), limit, QString());
    } catch (const async::TimeoutError&) {
    }
    co_return KeychainPresence::unreachable;
}

// `call` until it answers. One that fails for a reason other than a lock is tried once more on a
// new session. One that has not answered in time has the keychain asked about the item: locked
// means the call waits on the unlock prompt it opened, and it is awaited (asking again each
// period) until it answers, the prompt's time is up (locked) or the keychain no longer answers; the
// item no longer locked and still no answer after one more period, or the keychain answering
// about an item that was never locked, means the call is stranded on a session the daemon lost,
// and it is tried once more on a new one; no answer at all is a time-out. Every call given up on
// drops the session, so that the next one does not meet what stranded it.
template <typename Call>
QCoro::Task<KeychainAnswer> answered(std::shared_ptr<KeychainBackend> backend, Call call, const char* operation,
                                     QString service, QString key, Limits limits, SharedPrompts prompts)
{
    const auto timedOut = [&] { return SecureStoreError(timedOutText(operation, key, limits.call).toStdString()); };
    for (int attempt = 0;; ++attempt) {
        const bool last = attempt > 0;
        const async::Started<KeychainAnswer> running(call());
        std::optional<PromptWait> prompt;
        auto until = std::chrono::steady_clock::now();
        bool openOnce = false;
        for (;;) {
            if (co_await running.within(limits.call)) {
                KeychainAnswer answer = running.take();
                if (answer.kind != Kind::failed || last)
                    co_return answer;
                backend->dropSession();
                break;
            }
            if (prompt && std::chrono::steady_clock::now() >= until) {
                backend->dropSession();
                throw lockedFailure(operation, key);
            }
            const KeychainPresence presence = co_await probe(backend, service, key, limits.call);
            if (presence == KeychainPresence::unreachable) {
                backend->dropSession();
                throw timedOut();
            }
            if (presence == KeychainPresence::locked) {
                if (!prompt) {
                    prompt.emplace(prompts);
                    until = std::chrono::steady_clock::now() + limits.unlock;
                }
                openOnce = false;
                continue;
            }
            // Waiting on a prompt, the item opened a moment ago: one more period for the answer.
            if (prompt && !openOnce) {
                openOnce = true;
                continue;
            }
            backend->dropSession();
            if (last)
                throw timedOut();
            break;
        }
    }
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName, std::chrono::milliseconds timeout,
                                         std::shared_ptr<KeychainBackend> backend)
    : serviceName_(std::move(serviceName)),
      timeout_(timeout),
      backend_(backend ? std::move(backend) : std::make_shared<QtKeychainBackend>()),
      prompts_(std::make_shared<Prompts>())
{
}

bool KeychainSecureStore::awaitingUnlock() const
{
    return prompts_->waiting > 0;
}

void KeychainSecureStore::setUnlockPromptListener(std::function<void(bool)> listener)
{
    prompts_->listener = std::move(listener);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Copied before the first suspension: the store may be gone when the call ends.
    const auto backend = backend_;
    const QString service = serviceName_;
    const auto limit = timeout_;
    const auto unlockLimit = unlockTimeout_;
    const auto prompts = prompts_;
    auto call = [=] { return backend->read(service, key); };
    const Limits limits{limit, unlockLimit};
    for (int attempt = 0;; ++attempt) {
        const KeychainAnswer answer = co_await answered(backend, call, "read", service, key, limits, prompts);
        switch (answer.kind) {
        case Kind::done: co_return answer.text;
        case Kind::notFound: {
            // A locked collection hides its items from a lookup.
            const KeychainPresence presence = co_await bounded(backend->presence(service, key), "read", key, limit);
            // Readable now, and missed: the lookup's prompt ended on a daemon that was replaced.
            if (presence == KeychainPresence::present && attempt == 0) {
                backend->dropSession();
                continue;
            }
            requireNothing(presence, "read", key);
            co_return std::nullopt;
        }
        case Kind::locked: throw lockedFailure("read", key);
        case Kind::failed: break;
        }
        throw failure("read", key, answer.detail);
    }
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    const auto backend = backend_;
    const QString service = serviceName_;
    const auto limit = timeout_;
    const auto unlockLimit = unlockTimeout_;
    const auto prompts = prompts_;
    auto call = [=] { return backend->write(service, key, value); };
    const Limits limits{limit, unlockLimit};
    const KeychainAnswer answer = co_await answered(backend, std::move(call), "write", service, key, limits, prompts);
    if (answer.kind == Kind::done)
        co_return;
    if (answer.kind == Kind::locked)
        throw lockedFailure("write", key);
    // A backend message that echoes what was being stored must not carry it any further.
    QString detail = answer.detail;
    if (!value.isEmpty() && detail.contains(value))
        detail = QStringLiteral("the keychain refused the item");
    throw failure("write", key, detail);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    const auto backend = backend_;
    const QString service = serviceName_;
    const auto limit = timeout_;
    const auto unlockLimit = unlockTimeout_;
    const auto prompts = prompts_;
    auto call = [=] { return backend->remove(service, key); };
    const Limits limits{limit, unlockLimit};
    const KeychainAnswer answer = co_await answered(backend, std::move(call), "delete", service, key, limits, prompts);
    switch (answer.kind) {
    // Some backends report deleting a missing item as "not found", and the Secret Service reports
    // success for an item it could not see: done only once nothing is left.
    case Kind::done:
    case Kind::notFound: co_await requireAbsent(backend, service, "delete", key, limit); co_return;
    case Kind::locked: throw lockedFailure("delete", key);
    case Kind::failed: break;
    }
    throw failure("delete", key, answer.detail);
}

QCoro::Task<> KeychainSecureStore::unlock()
{
    const auto backend = backend_;
    const QString service = serviceName_;
    const auto limit = unlockTimeout_;
    KeychainAnswer answer;
    try {
        answer = co_await bounded(backend->unlock(service), "unlock", service, limit);
    } catch (...) {
        // The next call starts on a new session.
        backend->dropSession();
        throw;
    }
    if (answer.kind == Kind::done)
        co_return;
    if (answer.kind == Kind::failed)
        backend->dropSession();
    if (answer.kind == Kind::locked)
        throw SecureStoreError("Keychain unlock failed: the keyring is still locked", Reason::locked);
    throw SecureStoreError(QStringLiteral("Keychain unlock failed: %1").arg(answer.detail).toStdString());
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
