#pragma once
// Opening the milestone dialogs over a window: the dialog's QML is made in the window's engine
// with its view model and sits over the whole window until it closes; the item and the view model
// then go.

#include "features/planning/domain/milestone.h"
#include "platform/providers/container.h"

#include <QQuickWindow>

namespace kestrune {

class CreateMilestoneViewModel;
class EditMilestoneViewModel;

// Both give the dialog's view model (owned by the dialog), or null when the QML does not load.
CreateMilestoneViewModel* showCreateMilestoneDialog(QQuickWindow* window, ProviderContainer& container);
EditMilestoneViewModel* showEditMilestoneDialog(QQuickWindow* window, ProviderContainer& container,
                                                MilestoneEntity milestone);

}  // namespace kestrune
