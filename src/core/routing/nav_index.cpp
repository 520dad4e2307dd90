/*
 * Maps a location to its tab by prefix, so "/planning/setup" gives 1 and "/risks" falls through to
 * 0.
 */
#include "core/routing/nav_index.h"

namespace kestrune {

const StateProvider<int> previousNavIndexProvider{"previousNavIndexProvider", [](Ref&) { return 0; }};

int getNavIndexFromLocation(const QString& location)
{
    if (location.startsWith(QLatin1String("/planning")))
        return 1;
    if (location.startsWith(QLatin1String("/settings")))
        return 2;
    return 0;
}

}  // namespace kestrune
