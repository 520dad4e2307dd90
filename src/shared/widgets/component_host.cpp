#include "shared/widgets/component_host.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlInfo>

namespace kestrune {

namespace {

// Whether an item was given a width or height of its own, through QQuickItem's protected
// accessors (a derived class may name them for any item).
struct GivenSize : QQuickItem {
    static bool width(const QQuickItem* item) { return (item->*&GivenSize::widthValid)(); }
    static bool height(const QQuickItem* item) { return (item->*&GivenSize::heightValid)(); }
};

}  // namespace

ComponentHost::ComponentHost(QQuickItem* parent) : QQuickItem(parent) {}

ComponentHost::~ComponentHost()
{
    // The item is a child and goes with the host; it must not call back into it on the way.
    if (item_)
        disconnect(item_, nullptr, this, nullptr);
}

void ComponentHost::setSourceComponent(QQmlComponent* component)
{
    if (component_ == component)
        return;
    component_ = component;
    remake();
    emit sourceComponentChanged();
}

void ComponentHost::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    remake();
    emit activeChanged();
}

void ComponentHost::componentComplete()
{
    QQuickItem::componentComplete();
    remake();
}

void ComponentHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        fitItem();
}

void ComponentHost::remake()
{
    if (!isComponentComplete())
        return;
    const bool had = item_ != nullptr;
    drop();
    if (active_ && component_)
        make();
    if (had || item_)
        emit itemChanged();
}

void ComponentHost::drop()
{
    if (!item_)
        return;
    QQuickItem* gone = item_;
    item_ = nullptr;
    disconnect(gone, nullptr, this, nullptr);
    // Later: the change may come from the item itself (a handler of its own).
    gone->setParentItem(nullptr);
    gone->setVisible(false);
    gone->deleteLater();
    setImplicitSize(0, 0);
}

void ComponentHost::make()
{
    QQmlComponent* const component = component_;
    QQmlContext* context = component->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject* object = component->beginCreate(context);
    if (!object) {
        qmlWarning(this) << component->errors();
        return;
    }
    auto* made = qobject_cast<QQuickItem*>(object);
    if (made) {
        // Sized before its bindings first run, so that it is not laid out twice.
        if (widthValid() && !GivenSize::width(made))
            made->setWidth(width());
        if (heightValid() && !GivenSize::height(made))
            made->setHeight(height());
        made->setParentItem(this);
    }
    object->setParent(this);
    component->completeCreate();
    if (!made)
        qmlWarning(this) << "the component makes no Item";
    // The item's own completion may have turned the host off or changed its component.
    if (!made || !active_ || component_ != component) {
        if (made) {
            made->setParentItem(nullptr);
            made->setVisible(false);
        }
        object->deleteLater();
        return;
    }
    item_ = made;
    connect(made, &QQuickItem::widthChanged, this, &ComponentHost::followItem);
    connect(made, &QQuickItem::heightChanged, this, &ComponentHost::followItem);
    connect(made, &QQuickItem::implicitWidthChanged, this, &ComponentHost::followItem);
    connect(made, &QQuickItem::implicitHeightChanged, this, &ComponentHost::followItem);
    fitItem();
}

void ComponentHost::fitItem()
{
    if (!item_)
        return;
    // One axis at a time: each takes the item's own binding for that axis away, as the host
    // decides it now.
    if (widthValid())
        item_->setWidth(width());
    if (heightValid())
        item_->setHeight(height());
    followItem();
}

void ComponentHost::followItem()
{
    if (!item_)
        return;
    setImplicitSize(widthValid() ? item_->implicitWidth() : item_->width(),
                    heightValid() ? item_->implicitHeight() : item_->height());
}

}  // namespace kestrune
