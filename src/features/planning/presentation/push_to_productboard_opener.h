#pragma once
// The push to Productboard dialog belongs to a feature above planning, yet the planning screens
// open it: the application hands them this, which opens it over `window` (the one the screen is
// shown in; null when it is not shown) for those milestones.

#include "features/planning/domain/milestone.h"
#include "platform/providers/container.h"

#include <QList>
#include <QQuickWindow>

#include <functional>

namespace kestrune {

using OpenPushToProductboard =
    std::function<void(QQuickWindow* window, ProviderContainer& container, QList<MilestoneEntity> milestones)>;

}  // namespace kestrune
