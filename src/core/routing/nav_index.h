#pragma once
// Which of the shell's three tabs a location belongs to, and the tab whose page was built last.

#include "platform/providers/providers.h"

#include <QString>

namespace kestrune {

// 0 Dashboard, 1 Milestones, 2 Settings. Kept by the container, so it outlives each router (a new
// one after a sign-in change slides its first tab page from where the last one was); only the
// tab page builders change it.
extern const StateProvider<int> previousNavIndexProvider;

// 1 when the text begins with "/planning", 2 when it begins with "/settings", else 0 (a test on the
// text's prefix, not on path segments).
int getNavIndexFromLocation(const QString& location);

}  // namespace kestrune
