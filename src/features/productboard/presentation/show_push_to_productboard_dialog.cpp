#include "features/productboard/presentation/show_push_to_productboard_dialog.h"

#include "features/productboard/presentation/push_to_productboard_view_model.h"
#include "platform/base/log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace kestrune {

PushToProductboardViewModel* showPushToProductboardDialog(QQuickWindow* window, ProviderContainer& container,
                                                          QList<MilestoneEntity> milestones)
{
    const QUrl source(QStringLiteral("qrc:/Kestrune/features/productboard/presentation/PushToProductboardDialog.qml"));
    QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
    if (!engine)
        engine = window ? qmlEngine(window->contentItem()) : nullptr;
    // A window made in C++ (a QQuickView) has its engine only on the items it shows.
    if (!engine && window)
        for (QQuickItem* child : window->contentItem()->childItems())
            if ((engine = qmlEngine(child)))
                break;
    if (!engine) {
        log::console(QStringLiteral("[Dialogs] No QML engine for ") + source.toString());
        return nullptr;
    }
    auto* viewModel = new PushToProductboardViewModel(container, std::move(milestones));
    QQmlComponent component(engine, source);
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel))}});
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        log::console(QStringLiteral("[Dialogs] ") + component.errorString());
        delete made;
        delete viewModel;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    QQuickItem* content = window->contentItem();
    item->setParentItem(content);
    item->setSize(content->size());
    QObject::connect(content, &QQuickItem::widthChanged, item, [item, content] { item->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, item, [item, content] { item->setHeight(content->height()); });
    viewModel->setParent(item);
    QObject::connect(viewModel, &PushToProductboardViewModel::finished, item, [item] { item->deleteLater(); });
    return viewModel;
}

}  // namespace kestrune
