#pragma once
// Opening the milestone dialogs over a window: the dialog's QML is made in the window's engine
// with its view model and sits over the whole window until it closes; the item and the view model
// then go. `done` gets true after a milestone was created or saved, nothing when the dialog was
// closed otherwise.

#include "features/planning/domain/milestone.h"
#include "platform/providers/container.h"

#include <QQuickWindow>

#include <functional>
#include <optional>

namespace kestrune {

class CreateMilestoneViewModel;
class EditMilestoneViewModel;

using MilestoneDialogDone = std::function<void(std::optional<bool>)>;

// Both give the dialog's view model (owned by the dialog), or null when the QML does not load.
CreateMilestoneViewModel* showCreateMilestoneDialog(QQuickWindow* window, ProviderContainer& container,
                                                    MilestoneDialogDone done = {});
EditMilestoneViewModel* showEditMilestoneDialog(QQuickWindow* window, ProviderContainer& container,
                                                MilestoneEntity milestone, MilestoneDialogDone done = {});

}  // namespace kestrune
