#pragma once
// The screens of the workspace, for the application's screen registry.

#include "core/routing/screen_registry.h"

#include <QList>

namespace kestrune {

QList<ScreenEntry> workspaceScreens();

}  // namespace kestrune
