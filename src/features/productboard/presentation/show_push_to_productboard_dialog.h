#pragma once
// Opening the push to Productboard dialog over a window: its QML is made in the window's engine
// with its view model and covers the whole window until it closes; the item and the view model then
// go. A push still running when it closes goes on to its end.

#include "features/planning/domain/milestone.h"
#include "platform/providers/container.h"

#include <QList>
#include <QQuickWindow>

namespace kestrune {

class PushToProductboardViewModel;

// The dialog's view model (owned by the dialog), or null when the QML does not load.
PushToProductboardViewModel* showPushToProductboardDialog(QQuickWindow* window, ProviderContainer& container,
                                                          QList<MilestoneEntity> milestones);

}  // namespace kestrune
