#pragma once
// The sign-in state published by authStateProvider (see auth_provider.h).

#include "core/auth/auth_state.g.h"
