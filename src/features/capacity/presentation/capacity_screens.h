#pragma once
// The screens of the capacity settings, for the application's screen registry.

#include "core/routing/screen_registry.h"

#include <QList>

namespace kestrune {

QList<ScreenEntry> capacityScreens();

}  // namespace kestrune
