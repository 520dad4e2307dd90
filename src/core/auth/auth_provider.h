#pragma once
// The sign-in state: AuthNotifier loads the stored token and login when the state is first read,
// signs in with a token or as the demo user, records the user's login and avatar, and signs out.
// Everyone reads the state through authStateProvider; the GitHub client reads it for every request.

#include "core/auth/auth_state.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrune {

class AuthNotifier : public AsyncNotifier<AuthState> {
public:
    // The token and login stored while the demo mode runs.
    static constexpr auto demoToken = "sqhc_nhjh";
    static constexpr auto demoLogin = "Demo User";

    // The stored token and login, or the empty state; never an error.
    QCoro::Task<AuthState> build(Ref ref) override;

    // Stores the token and publishes a state holding only it. A failure to store ends in the
    // error state and is raised.
    QCoro::Task<> signInWithToken(QString token);
    // Stores the demo token and login and publishes them. A failure ends in the error state and is
    // raised.
    QCoro::Task<> signInAsDemo();
    // Stores the login (a failure there is only logged) and publishes it with the avatar; a null
    // avatar keeps the one already held.
    QCoro::Task<> updateUserInfo(QString login, std::optional<QString> avatarUrl = std::nullopt);
    // Forgets the stored token and login and publishes the empty state; always ends signed out.
    QCoro::Task<> signOut();
};

inline const AsyncNotifierProvider<AuthNotifier> authStateProvider{"authStateProvider"};

}  // namespace kestrune
