/*
 * Reduces an auth state to a yes or no and maps that with the current path to a redirect target;
 * neither function keeps state.
 */
#include "core/routing/sign_in_redirect.h"

namespace kestrune {

bool isSignedIn(const AsyncValue<AuthState>& state)
{
    const auto& value = state.valueOrPrevious();
    return value && value->isAuthenticated();
}

std::optional<QString> signInRedirect(bool signedIn, const QString& path)
{
    const bool onSignInLocation = path == QLatin1String("/onboarding") || path == QLatin1String("/auth/callback");
    if (!signedIn && !onSignInLocation)
        return QStringLiteral("/onboarding");
    if (signedIn && onSignInLocation)
        return QStringLiteral("/");
    // Both targets end up here when checked again, so repeated redirects cannot loop.
    return std::nullopt;
}

}  // namespace kestrune
