/*
 * Answers whether a state counts as signed in, copies states with new user details, and words the
 * sign-out notice.
 */
#include "core/auth/auth_state.h"

#include <utility>

namespace kestrune {

bool AuthState::isAuthenticated() const
{
    return token_.has_value() && !checking_;
}

// Null means two things here: a null login clears the held one, a null avatarUrl keeps it. The
// sign-out reason is not carried over.
AuthState AuthState::copyWith(std::optional<QString> login, std::optional<QString> avatarUrl) const
{
    return AuthState({
        .token = token_,
        .login = std::move(login),
        .avatarUrl = avatarUrl ? std::move(avatarUrl) : avatarUrl_,
        .checking = checking_,
    });
}

QString signedOutText(SignOutReason reason)
{
    if (reason == SignOutReason::tokenRejected)
        return QStringLiteral("GitHub rejected your token, so you were signed out. Sign in again.");
    return QStringLiteral("You were signed out. Sign in again.");
}

}  // namespace kestrune
