#pragma once
// Which of the shell's three tabs a location belongs to, and the tab whose page was built last.

#include <QString>

namespace kestrune {

// 0 Dashboard, 1 Milestones, 2 Settings. Kept for the whole process, across routers; only the tab
// page builders change it.
inline int previousNavIndex = 0;

// 1 when the text begins with "/planning", 2 when it begins with "/settings", else 0 (a test on the
// text's prefix, not on path segments).
int getNavIndexFromLocation(const QString& location);

}  // namespace kestrune
