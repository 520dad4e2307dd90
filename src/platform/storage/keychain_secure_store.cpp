#include "platform/storage/keychain_secure_store.h"

#include "platform/async/task.h"
#include "platform/storage/qt_keychain_backend.h"

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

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

// One backend call, bounded by `limit`: a call that has not answered in time raises.
template <typename T>
QCoro::Task<T> bounded(QCoro::Task<T> call, const char* operation, QString key, std::chrono::milliseconds limit)
{
    try {
        co_return co_await async::withTimeout(std::move(call), limit, QString());
    } catch (const async::TimeoutError&) {
    }
    throw SecureStoreError(QStringLiteral("Keychain %1 of %2 timed out after %3 ms")
                               .arg(QLatin1String(operation), key, QString::number(limit.count()))
                               .toStdString());
}

// Where a call found nothing or deleted the item: whether the keychain really holds nothing.
QCoro::Task<> requireAbsent(std::shared_ptr<KeychainBackend> backend, QString service, const char* operation,
                            QString key, std::chrono::milliseconds limit)
{
    const KeychainPresence presence = co_await bounded(backend->presence(service, key), operation, key, limit);
    switch (presence) {
    case KeychainPresence::absent: co_return;
    case KeychainPresence::locked: throw lockedFailure(operation, key);
    case KeychainPresence::present: throw failure(operation, key, QStringLiteral("the item is still stored"));
    case KeychainPresence::unreachable: break;
    }
    throw failure(operation, key, QStringLiteral("the keychain did not say whether the item is stored"));
}

// `call` once, and once more on a new session when it failed for a reason other than a lock.
template <typename Call>
QCoro::Task<KeychainAnswer> withSessionRetry(std::shared_ptr<KeychainBackend> backend, Call call, const char* operation,
                                             QString key, std::chrono::milliseconds limit)
{
    KeychainAnswer answer = co_await bounded(call(), operation, key, limit);
    if (answer.kind == Kind::failed) {
        backend->dropSession();
        answer = co_await bounded(call(), operation, key, limit);
    }
    co_return answer;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName, std::chrono::milliseconds timeout,
                                         std::shared_ptr<KeychainBackend> backend)
    : serviceName_(std::move(serviceName)),
      timeout_(timeout),
      backend_(backend ? std::move(backend) : std::make_shared<QtKeychainBackend>())
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Copied before the first suspension: the store may be gone when the call ends.
    const auto backend = backend_;
    const QString service = serviceName_;
    const auto limit = timeout_;
    auto call = [=] { return backend->read(service, key); };
    const KeychainAnswer answer = co_await withSessionRetry(backend, std::move(call), "read", key, limit);
    switch (answer.kind) {
    case Kind::done: co_return answer.text;
    case Kind::notFound:
        // A locked collection hides its items from a lookup.
        co_await requireAbsent(backend, service, "read", key, limit);
        co_return std::nullopt;
    case Kind::locked: throw lockedFailure("read", key);
    case Kind::failed: break;
    }
    throw failure("read", key, answer.detail);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    const auto backend = backend_;
    const QString service = serviceName_;
    const auto limit = timeout_;
    auto call = [=] { return backend->write(service, key, value); };
    const KeychainAnswer answer = co_await withSessionRetry(backend, std::move(call), "write", key, limit);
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
    auto call = [=] { return backend->remove(service, key); };
    const KeychainAnswer answer = co_await withSessionRetry(backend, std::move(call), "delete", key, limit);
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
    const KeychainAnswer answer = co_await bounded(backend->unlock(service), "unlock", service, limit);
    if (answer.kind == Kind::done)
        co_return;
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
