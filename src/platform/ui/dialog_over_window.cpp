/*
 * Builds a dialog from QML on top of a window's content. The engine is looked up first, then the
 * view model is made and handed to the component as an initial property, so bindings see it from
 * their first evaluation.
 */
#include "platform/ui/dialog_over_window.h"

#include "platform/base/log.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace kestrune::ui {

namespace {

QQmlEngine* engineOf(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    if (QQmlEngine* engine = qmlEngine(window))
        return engine;
    if (QQmlEngine* engine = qmlEngine(window->contentItem()))
        return engine;
    // A window made in C++ (a QQuickView) has its engine only on the items it shows.
    for (QQuickItem* child : window->contentItem()->childItems())
        if (QQmlEngine* engine = qmlEngine(child))
            return engine;
    return nullptr;
}

}  // namespace

QQuickItem* openDialogOver(QQuickWindow* window, const QUrl& source, const std::function<QObject*()>& makeViewModel)
{
    QQmlEngine* engine = engineOf(window);
    if (!engine) {
        log::console(QStringLiteral("[Dialogs] No QML engine for ") + source.toString());
        return nullptr;
    }
    QObject* viewModel = makeViewModel();
    QQmlComponent component(engine, source);
    QObject* made =
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}});
    auto* item = qobject_cast<QQuickItem*>(made);
    // A root that is no QQuickItem, such as a Window, also ends here. The object goes before the
    // view model its bindings read.
    if (!item) {
        log::console(QStringLiteral("[Dialogs] ") + component.errorString());
        delete made;
        delete viewModel;
        return nullptr;
    }
    // Keeps the QML garbage collector off the item; setParentItem below sets the visual parent
    // only.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    QQuickItem* content = window->contentItem();
    item->setParentItem(content);
    item->setSize(content->size());
    // With the item as context, both connections end when it is deleted.
    QObject::connect(content, &QQuickItem::widthChanged, item, [item, content] { item->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, item,
                     [item, content] { item->setHeight(content->height()); });
    // Dereferenced unchecked, so makeViewModel must not return null.
    viewModel->setParent(item);
    return item;
}

}  // namespace kestrune::ui
