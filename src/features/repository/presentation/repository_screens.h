#pragma once
// The screens of a repository, for the application's screen registry.

#include "core/routing/screen_registry.h"

#include <QList>

namespace kestrune {

QList<ScreenEntry> repositoryScreens();

}  // namespace kestrune
