#include "features/planning/presentation/dialogs/show_milestone_dialogs.h"

#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "platform/base/log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace kestrune {

namespace {

// Makes `source` over the window's content with `viewModel`, which then belongs to the dialog.
bool openOver(QQuickWindow* window, const QUrl& source, MilestoneFormViewModel* viewModel, MilestoneDialogDone done)
{
    QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
    if (!engine)
        engine = window ? qmlEngine(window->contentItem()) : nullptr;
    if (!engine) {
        log::console(QStringLiteral("[Dialogs] No QML engine for ") + source.toString());
        delete viewModel;
        return false;
    }
    QQmlComponent component(engine, source);
    QObject* made = component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(
                                                               static_cast<QObject*>(viewModel))}});
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        log::console(QStringLiteral("[Dialogs] ") + component.errorString());
        delete made;
        delete viewModel;
        return false;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    QQuickItem* content = window->contentItem();
    item->setParentItem(content);
    item->setSize(content->size());
    QObject::connect(content, &QQuickItem::widthChanged, item, [item, content] { item->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, item, [item, content] { item->setHeight(content->height()); });
    viewModel->setParent(item);
    QObject::connect(viewModel, &MilestoneFormViewModel::finished, item, [item, done = std::move(done)](bool saved) {
        item->deleteLater();
        if (done)
            done(saved ? std::optional<bool>(true) : std::nullopt);
    });
    return true;
}

}  // namespace

CreateMilestoneViewModel* showCreateMilestoneDialog(QQuickWindow* window, ProviderContainer& container,
                                                    MilestoneDialogDone done)
{
    auto* viewModel = new CreateMilestoneViewModel(container);
    if (!openOver(window, QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/dialogs/CreateMilestoneDialog.qml")),
                  viewModel, std::move(done)))
        return nullptr;
    return viewModel;
}

EditMilestoneViewModel* showEditMilestoneDialog(QQuickWindow* window, ProviderContainer& container,
                                                MilestoneEntity milestone, MilestoneDialogDone done)
{
    auto* viewModel = new EditMilestoneViewModel(container, std::move(milestone));
    if (!openOver(window, QUrl(QStringLiteral("qrc:/Kestrune/features/planning/presentation/dialogs/EditMilestoneDialog.qml")),
                  viewModel, std::move(done)))
        return nullptr;
    return viewModel;
}

}  // namespace kestrune
