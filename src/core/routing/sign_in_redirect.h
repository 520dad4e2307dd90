#pragma once
// The sign-in redirect: who counts as signed in, and where a location leads for them.

#include "core/auth/auth_state.h"
#include "platform/providers/async_value.h"

#include <QString>

#include <optional>

namespace kestrune {

// A state with a value (also one kept while loading again or after an error) whose token is
// present. Loading for the first time, or an error without an earlier value, is signed out.
bool isSignedIn(const AsyncValue<AuthState>& state);

// "/onboarding" for a signed-out user anywhere but the sign-in locations ("/onboarding",
// "/auth/callback"), "/" for a signed-in user on one of them, otherwise nothing.
std::optional<QString> signInRedirect(bool signedIn, const QString& path);

}  // namespace kestrune
