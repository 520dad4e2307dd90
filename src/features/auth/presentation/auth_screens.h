#pragma once
// The screens of the sign-in, for the application's screen registry.

#include "core/routing/screen_registry.h"

#include <QList>

namespace kestrune {

QList<ScreenEntry> authScreens();

}  // namespace kestrune
