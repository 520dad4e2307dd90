#pragma once
// The sign-in state: AuthNotifier loads the stored token and login when the state is first read,
// signs in with a token or as the demo user, records the user's login and avatar, and signs out.
// Everyone reads the state through authStateProvider; the GitHub client reads it for every request.

#include "core/auth/auth_state.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

class TokenStorage;

class AuthNotifier : public AsyncNotifier<AuthState> {
public:
    // The token and login stored while the demo mode runs.
    static constexpr auto demoToken = "sqhc_nhjh";
    static constexpr auto demoLogin = "Demo User";

    // The stored token and login, or the empty state; never an error. A keychain that is locked
    // or out of reach gives a signed-out state that says so (keychainLocked, keychainUnavailable),
    // and nothing is deleted.
    QCoro::Task<AuthState> build(Ref ref) override;
    // Reads the stored state again after asking the keychain to unlock (the desktop's prompt may
    // show): "Try again" of a sign-in page that could not restore the sign-in.
    QCoro::Task<> retryRestore();

    // Stores the token and publishes a state holding only it, still being checked: requests carry
    // it, but the user is not signed in until updateUserInfo records GitHub's login for it. A
    // failure to store ends in the error state and is raised.
    QCoro::Task<> signInWithToken(QString token);
    // Stores the demo token and login and publishes them. A failure ends in the error state and is
    // raised.
    QCoro::Task<> signInAsDemo();
    // Stores the login (a failure there is only logged) and publishes it with the avatar; a null
    // avatar keeps the one already held. The login is GitHub's answer for the token, so a token
    // still being checked now counts as signed in.
    QCoro::Task<> updateUserInfo(QString login, std::optional<QString> avatarUrl = std::nullopt);
    // Forgets the stored login, then the token, and publishes the empty state, with `reason` when
    // the user did not ask for it. A delete that fails is logged and raised, and the state stays
    // as it was: never signed out while the token is still stored.
    QCoro::Task<> signOut(SignOutReason reason = SignOutReason::none);

private:
    QCoro::Task<AuthState> _restore(Ref ref);
};

extern const AsyncNotifierProvider<AuthNotifier> authStateProvider;

}  // namespace kestrune
