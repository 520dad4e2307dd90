/*
 * Keeps the published sign-in state in step with the credentials in the keychain. build and
 * retryRestore both go through _restore, which turns the stored token and login, or the failure to
 * read them, into a state. The sign-ins write to the store before they publish, and signOut
 * deletes before it publishes, so the state does not run ahead of the store. After signInWithToken
 * the token stays unconfirmed until updateUserInfo runs.
 */
#include "core/auth/auth_provider.h"

#include "core/auth/token_storage.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <exception>
#include <utility>

namespace kestrune {

namespace {

// Made from constexpr constants, so no other file's static initialization has to run first.
const QString tokenKey = QString::fromLatin1(TokenStorage::githubTokenKey);
const QString userKey = QString::fromLatin1(TokenStorage::githubUserKey);

// Takes the pointer by value, so callers still hold theirs for setError and the rethrow.
void logFailure(const QString& what, std::exception_ptr error)
{
    log::console(what + async::describe(std::move(error)));
}

}  // namespace

QCoro::Task<AuthState> AuthNotifier::build(Ref ref)
{
    log::console(QStringLiteral("AuthNotifier.build() - Loading stored auth state..."));
    co_return co_await _restore(ref);
}

QCoro::Task<AuthState> AuthNotifier::_restore(Ref ref)
{
    try {
        const auto storage = ref.read(tokenStorageProvider);
        // A keychain that cannot be read is not one without a token: nothing is signed out, and
        // the user is told why the sign-in page shows.
        const auto token = co_await storage->readOrFail(tokenKey);
        // read gives null where it fails, so a login that cannot be read does not stop the token
        // from restoring the sign-in.
        const auto login = co_await storage->read(userKey);
        if (token) {
            log::console(QStringLiteral("AuthNotifier.build() - Found stored token"));
            co_return AuthState({.token = token, .login = login});
        }
        log::console(QStringLiteral("AuthNotifier.build() - No stored token found"));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logFailure(QStringLiteral("Error loading stored auth state: "), error);
        // An error that carries no secure store reason compares unequal to locked and so ends as
        // keychainUnavailable.
        const bool locked = secureStoreReason(error) == SecureStoreError::Reason::locked;
        co_return AuthState(
            {.signOutReason = locked ? SignOutReason::keychainLocked : SignOutReason::keychainUnavailable});
    }
    // Reached only when the store answered and held no token; a login found without one is
    // dropped.
    co_return AuthState();
}

QCoro::Task<> AuthNotifier::retryRestore()
{
    const auto keep = keepAlive();
    setLoading();
    // unlock logs a failure and does not raise it, so the read below runs either way, and a
    // keychain still locked ends as keychainLocked.
    co_await ref().read(tokenStorageProvider)->unlock();
    log::console(QStringLiteral("AuthNotifier.retryRestore() - Loading stored auth state..."));
    setData(co_await _restore(ref()));
}

QCoro::Task<> AuthNotifier::signInWithToken(QString token)
{
    const auto keep = keepAlive();
    setLoading();
    std::exception_ptr failure;
    try {
        const auto storage = ref().read(tokenStorageProvider);
        // Stored before it is published: if the write fails, no state claims a token that the next
        // start would not find.
        co_await storage->write(tokenKey, token);
        log::console(QStringLiteral("Token stored successfully"));
        // While checking is set, isAuthenticated is false although the token is there.
        setData(AuthState({.token = token, .checking = true}));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(QStringLiteral("Error storing token: "), failure);
        setError(failure);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AuthNotifier::signInAsDemo()
{
    const auto keep = keepAlive();
    setLoading();
    std::exception_ptr failure;
    try {
        const auto storage = ref().read(tokenStorageProvider);
        co_await storage->write(tokenKey, QString::fromLatin1(demoToken));
        co_await storage->write(userKey, QString::fromLatin1(demoLogin));
        log::console(QStringLiteral("Demo mode activated"));
        // No checking flag here: the demo user counts as signed in without a call to
        // updateUserInfo.
        setData(AuthState({.token = QString::fromLatin1(demoToken), .login = QString::fromLatin1(demoLogin)}));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(QStringLiteral("Error activating demo mode: "), failure);
        setError(failure);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AuthNotifier::updateUserInfo(QString login, std::optional<QString> avatarUrl)
{
    const auto keep = keepAlive();
    try {
        const auto storage = ref().read(tokenStorageProvider);
        co_await storage->write(userKey, login);
    } catch (...) {
        // The login is still published below; only the store goes without it.
        logFailure(QStringLiteral("Error storing username: "), std::current_exception());
    }
    // Read after the write: another operation may have replaced the state meanwhile.
    const AsyncValue<AuthState> current = state();
    const auto& held = current.valueOrPrevious();
    if (!held) {
        // With no state held there is no token to keep, so this state has a login and
        // isAuthenticated stays false.
        setData(AuthState({.login = login, .avatarUrl = std::move(avatarUrl)}));
        co_return;
    }
    // GitHub named the token's user: the token is confirmed, and the user signed in.
    const AuthState updated = held->copyWith(login, std::move(avatarUrl));
    // copyWith carries checking over, so a fresh state is built from the other fields to drop the
    // flag.
    setData(AuthState({.token = updated.token(), .login = updated.login(), .avatarUrl = updated.avatarUrl()}));
}

QCoro::Task<> AuthNotifier::signOut(SignOutReason reason)
{
    // There is no setLoading here, unlike in the sign-ins: after a failed delete the earlier state
    // is still the published one.
    const auto keep = keepAlive();
    std::exception_ptr failure;
    try {
        const auto storage = ref().read(tokenStorageProvider);
        // The token last: as long as it is stored the user stays signed in, so a delete that
        // fails leaves a state that tells the truth.
        co_await storage->deleteKeyOrFail(userKey);
        // Runs only once the login is gone. If this delete fails, the next start restores the
        // token with a null login.
        co_await storage->deleteKeyOrFail(tokenKey);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(QStringLiteral("Error during sign out: "), failure);
        std::rethrow_exception(failure);
    }
    setData(AuthState({.signOutReason = reason}));
}

}  // namespace kestrune

namespace kestrune {

const AsyncNotifierProvider<AuthNotifier> authStateProvider{"authStateProvider"};

}  // namespace kestrune
