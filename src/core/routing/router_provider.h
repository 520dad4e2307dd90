#pragma once
// The application's router. It is made anew (starting again at "/") only when being signed in
// changes (signed out <-> signed in): a new sign-in state that keeps the user on the same side,
// such as the login being recorded after sign-in, keeps the router and its pushed pages.

#include "platform/providers/providers.h"
#include "platform/routing/router.h"

#include <memory>

namespace kestrune {

std::shared_ptr<routing::Router> makeRouter(Ref& ref);

extern const Provider<std::shared_ptr<routing::Router>> routerProvider;

}  // namespace kestrune
