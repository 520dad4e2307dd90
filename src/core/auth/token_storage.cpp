/*
 * Passes credential calls to the secure store and logs how each one ended. The methods differ in
 * what a failure does: read, deleteKey and unlock swallow it, while readOrFail, write and
 * deleteKeyOrFail raise it again after logging. Each call that reaches the store first copies the
 * shared pointer into its own coroutine. write also masks the value in an error's text before that
 * text is logged or raised.
 */
#include "core/auth/token_storage.h"

#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/storage/keychain_secure_store.h"

#include <exception>
#include <utility>

namespace kestrune {

namespace {

// For "read" and "github_token" this gives "TokenStorage.read(github_token)". Both arguments go in
// with one arg call, so a key that contained "%1" would not be filled in again.
QString prefix(const char* operation, const QString& key)
{
    return QStringLiteral("TokenStorage.%1(%2)").arg(QLatin1String(operation), key);
}

}  // namespace

TokenStorage::TokenStorage(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<std::optional<QString>> TokenStorage::read(QString key)
{
    try {
        co_return co_await readOrFail(key);
    } catch (...) {
        // Already logged by readOrFail.
    }
    // The caller cannot tell this from a key that holds nothing; readOrFail keeps the two apart.
    co_return std::nullopt;
}

// The key is taken by value because a coroutine keeps only a reference to a reference parameter,
// which could dangle after a suspension.
QCoro::Task<std::optional<QString>> TokenStorage::readOrFail(QString key)
{
    // Our own reference: the store must outlive the call even if this object goes meanwhile.
    const auto store = store_;
    std::optional<QString> value;
    std::exception_ptr failure;
    try {
        value = co_await store->read(key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log::console(prefix("read", key) + QStringLiteral(" error: ") + async::describe(failure));
        std::rethrow_exception(failure);
    }
    log::console(prefix("read", key) + (value ? QStringLiteral(": found") : QStringLiteral(": null")));
    co_return value;
}

QCoro::Task<> TokenStorage::write(QString key, QString value)
{
    const auto store = store_;
    std::exception_ptr failure;
    try {
        co_await store->write(key, value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        log::console(prefix("write", key) + QStringLiteral(": written"));
        co_return;
    }
    QString text = async::describe(failure);
    // A store whose message echoes what it was given must not carry the secret into a log line,
    // here or wherever the caller writes the error.
    if (!value.isEmpty() && text.contains(value)) {
        // With the value "abc", "cannot store abc" becomes "cannot store ***". An empty value is
        // excluded above because every text contains it, and replacing it would scatter asterisks
        // through the message.
        text.replace(value, QStringLiteral("***"));
        // The new error replaces the original one, so its reason is carried over: a locked keyring
        // is still reported as locked. An error without a reason becomes unavailable.
        const auto reason = secureStoreReason(failure).value_or(SecureStoreError::Reason::unavailable);
        failure = std::make_exception_ptr(SecureStoreError(text.toStdString(), reason));
    }
    log::console(prefix("write", key) + QStringLiteral(" error: ") + text);
    // Raises the original error, or the masked one if the value appeared in its text.
    std::rethrow_exception(failure);
}

QCoro::Task<> TokenStorage::deleteKey(QString key)
{
    const auto store = store_;
    try {
        co_await store->remove(key);
    } catch (...) {
        log::console(prefix("delete", key) + QStringLiteral(" error: ") + async::describe(std::current_exception()));
        // Leaves here so that a failed delete is not also logged as deleted.
        co_return;
    }
    log::console(prefix("delete", key) + QStringLiteral(": deleted"));
}

QCoro::Task<> TokenStorage::deleteKeyOrFail(QString key)
{
    const auto store = store_;
    std::exception_ptr failure;
    try {
        co_await store->remove(key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log::console(prefix("delete", key) + QStringLiteral(" error: ") + async::describe(failure));
        // The rethrow keeps the original error, so callers can still ask secureStoreReason about
        // it.
        std::rethrow_exception(failure);
    }
    log::console(prefix("delete", key) + QStringLiteral(": deleted"));
}

QCoro::Task<> TokenStorage::unlock()
{
    const auto store = store_;
    try {
        co_await store->unlock();
    } catch (...) {
        log::console(QStringLiteral("TokenStorage.unlock() error: ") + async::describe(std::current_exception()));
        co_return;
    }
    // Says only that the call ended without an error; the next read or write shows whether the
    // store is usable.
    log::console(QStringLiteral("TokenStorage.unlock(): unlocked"));
}

std::shared_ptr<SecureStore> makeSecureStore(Ref&)
{
    return std::make_shared<KeychainSecureStore>();
}

// Takes the store from its provider instead of making one, so an override of secureStoreProvider
// reaches the token storage too.
std::shared_ptr<TokenStorage> makeTokenStorage(Ref& ref)
{
    return std::make_shared<TokenStorage>(ref.watch(secureStoreProvider));
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<SecureStore>> secureStoreProvider{"secureStoreProvider", makeSecureStore};

const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider{"tokenStorageProvider", makeTokenStorage};

}  // namespace kestrune
