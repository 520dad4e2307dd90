// A list view's header (or, with `footer: true`, its footer) written as an item of its screen: put
// one inside the list, `ListEnd { view: list; Column { ... } }`, and it becomes the list's header.
// Qt 6.4's ListView makes its header and footer in a context of its own, which a component of a
// file with `pragma ComponentBehavior: Bound` refuses ("Component is not ready"; the list then has
// none). So the list makes an empty place of this file, which is not bound and whose component
// reads nothing outside itself, and the item moves into it; the place takes the item's size.
import QtQuick

Item {
    required property ListView view
    property bool footer: false

    readonly property Component place: Item {
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }

    parent: footer ? view.footerItem : view.headerItem
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height

    Component.onCompleted: {
        if (footer)
            view.footer = place;
        else
            view.header = place;
    }
}
