#pragma once
// The sign-in state published by authStateProvider (see auth_provider.h).

#include "core/auth/auth_state.g.h"

#include <QString>

namespace kestrune {

// What the sign-in page, and a dialog still open over it, say of a sign-out the user did not ask
// for while signed in: GitHub rejected the token, or (any other reason) only that it happened.
QString signedOutText(SignOutReason reason);

}  // namespace kestrune
