#pragma once
// The application's route table: the onboarding page, the shell with its three tab pages, and the
// top-level pages of the detail and set-up screens, with the sign-in redirect and the page for
// unmatched locations. Screens come from the container's ScreenRegistry by their ScreenId.

#include "platform/providers/container.h"
#include "platform/routing/router.h"

#include <QUrl>

namespace kestrune {

// A tab page that slides in horizontally, from the left when `isBack` (the move goes to a lower
// tab) and from the right otherwise: 250 ms in, 200 ms out, ease-out cubic; keyed by the location
// so that the same location again does not slide.
routing::Page* buildDirectionalPage(QUrl source, QObject* viewModel, bool isBack, const routing::RouteState& state);

// The table for a router of a signed-in (or signed-out) user.
routing::RouterConfig appRouterConfig(ProviderContainer& container, bool signedIn);

}  // namespace kestrune
