#pragma once
// Makes an item of its component while it is active, as a Loader does, also for a component of a
// file with `pragma ComponentBehavior: Bound`, which Qt 6.4's Loader refuses ("Cannot instantiate
// bound component outside its creation context": it makes the item in a context of its own). The
// host makes it in the component's own context, as Component.createObject does, and drops it when
// the component changes or the host goes inactive. It is sized as a Loader sizes: along each axis
// on which the host was given a size (a value, a binding, anchors or a layout) the item takes the
// host's, and the host's implicit size is the item's implicit size; on the others the host follows
// the item's size. An empty host takes no room. Known to QML as ComponentHost in "Kestrune.Widgets".

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;

namespace kestrune {

class ComponentHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QQmlComponent* sourceComponent READ sourceComponent WRITE setSourceComponent NOTIFY sourceComponentChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Null while inactive or without a component.
    Q_PROPERTY(QQuickItem* item READ item NOTIFY itemChanged)

public:
    explicit ComponentHost(QQuickItem* parent = nullptr);
    ~ComponentHost() override;

    QQmlComponent* sourceComponent() const { return component_; }
    void setSourceComponent(QQmlComponent* component);
    bool active() const { return active_; }
    void setActive(bool active);
    QQuickItem* item() const { return item_; }

signals:
    void sourceComponentChanged();
    void activeChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // Drops the item there is and makes the one the component and `active` ask for.
    void remake();
    void drop();
    void make();
    // The item takes the host's size on the axes the host was given one; the host's implicit size
    // follows the item.
    void fitItem();
    void followItem();

    QPointer<QQmlComponent> component_;
    bool active_ = true;
    QPointer<QQuickItem> item_;
};

}  // namespace kestrune
