#pragma once
// The screens of the planning, for the application's screen registry. They open their own
// dialogs; the push to Productboard, which lies above planning, through `openPush`.

#include "core/routing/screen_registry.h"
#include "features/planning/presentation/push_to_productboard_opener.h"

#include <QList>

namespace kestrune {

QList<ScreenEntry> planningScreens(OpenPushToProductboard openPush);

}  // namespace kestrune
