#pragma once
// The screens of the cockpit, for the application's screen registry.

#include "core/routing/screen_registry.h"

#include <QList>

namespace kestrune {

QList<ScreenEntry> cockpitScreens();

}  // namespace kestrune
