#include "core/routing/router_provider.h"

#include "core/auth/auth_provider.h"
#include "core/routing/app_routes.h"
#include "core/routing/sign_in_redirect.h"

namespace kestrune {

std::shared_ptr<routing::Router> makeRouter(Ref& ref)
{
    const bool signedIn = isSignedIn(ref.read(authStateProvider));
    // Listened, not watched: a watch would rebuild on every new state, also one that leaves the
    // user on the same side.
    ref.listen(authStateProvider, [ref, signedIn](const AsyncValue<AuthState>& state) mutable {
        if (isSignedIn(state) != signedIn && ref.mounted())
            ref.invalidateSelf();
    });
    // The view may still show the old router's pages while it switches: delete it later.
    return std::shared_ptr<routing::Router>(new routing::Router(appRouterConfig(ref.container(), signedIn)),
                                            [](routing::Router* router) { router->deleteLater(); });
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<routing::Router>> routerProvider{"routerProvider", makeRouter};

}  // namespace kestrune
