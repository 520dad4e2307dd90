/*
 * Passes a factory for the view model to openDialogOver and ties the item's lifetime to the view
 * model's finished signal.
 */
#include "features/productboard/presentation/show_push_to_productboard_dialog.h"

#include "features/productboard/presentation/push_to_productboard_view_model.h"
#include "platform/ui/dialog_over_window.h"

namespace kestrune {

PushToProductboardViewModel* showPushToProductboardDialog(QQuickWindow* window, ProviderContainer& container,
                                                          QList<MilestoneEntity> milestones)
{
    const QUrl source(QStringLiteral("qrc:/Kestrune/features/productboard/presentation/PushToProductboardDialog.qml"));
    PushToProductboardViewModel* viewModel = nullptr;
    QQuickItem* item = ui::openDialogOver(window, source, [&]() -> QObject* {
        viewModel = new PushToProductboardViewModel(container, std::move(milestones));
        return viewModel;
    });
    if (!item)
        return nullptr;
    // The item owns the view model that emits finished, so deletion is deferred: deleting at once
    // would destroy the sender during its own signal.
    QObject::connect(viewModel, &PushToProductboardViewModel::finished, item, [item] { item->deleteLater(); });
    return viewModel;
}

}  // namespace kestrune
