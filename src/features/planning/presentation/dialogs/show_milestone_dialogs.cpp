/*
 * Opens a milestone dialog and ties its life to its view model's finished signal. Both public
 * functions differ only in the QML source and in the factory they pass to openOver, which hands
 * the new view model to the dialog and also returns it to the caller.
 */
#include "features/planning/presentation/dialogs/show_milestone_dialogs.h"

#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "platform/ui/dialog_over_window.h"

namespace kestrune {

namespace {

// Makes `source` over the window's content with the view model `make` gives, which then belongs to
// the dialog; null when the dialog does not open.
template <class ViewModel, class Make>
ViewModel* openOver(QQuickWindow* window, const QUrl& source, Make make)
{
    // Filled in by the factory, which captures it by reference and so has to run before
    // openDialogOver returns.
    ViewModel* viewModel = nullptr;
    QQuickItem* item = ui::openDialogOver(window, source, [&]() -> QObject* {
        viewModel = make();
        return viewModel;
    });
    // The factory may have run even though no item came back, so null is returned instead of
    // viewModel.
    if (!item)
        return nullptr;
    // The view model emits finished from its own methods and belongs to the dialog, so deleting
    // the item at once would destroy it in mid-call. With the item as context, the connection ends
    // with it.
    QObject::connect(viewModel, &MilestoneFormViewModel::finished, item, [item] { item->deleteLater(); });
    return viewModel;
}

}  // namespace

CreateMilestoneViewModel* showCreateMilestoneDialog(QQuickWindow* window, ProviderContainer& container)
{
    return openOver<CreateMilestoneViewModel>(
        window, QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/dialogs/CreateMilestoneDialog.qml")),
        [&] { return new CreateMilestoneViewModel(container); });
}

EditMilestoneViewModel* showEditMilestoneDialog(QQuickWindow* window, ProviderContainer& container,
                                                MilestoneEntity milestone)
{
    // The factory moves the milestone out of the parameter, so it can give a proper view model
    // only once.
    return openOver<EditMilestoneViewModel>(
        window, QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/dialogs/EditMilestoneDialog.qml")),
        [&] { return new EditMilestoneViewModel(container, std::move(milestone)); });
}

}  // namespace kestrune
