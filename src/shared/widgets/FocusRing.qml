// The keyboard focus mark of our own controls: a ring just outside its parent (or just inside, for
// a parent that clips), in the primary colour, while `shown`. A plain bordered rectangle, so every
// scene-graph backend draws it. When it appears it scrolls its parent into the nearest view.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Rectangle {
    id: ring

    property bool shown: false
    // The parent's corner radius; the ring follows it at its own distance.
    property real cornerRadius: 0
    property bool inside: false
    readonly property real gap: inside ? 0 : -5
    // Whose ring it is: names it "<owner's name>.focusRing" (a control's ring sits in its parts).
    property Item owner: parent

    objectName: owner && owner.objectName.length > 0 ? owner.objectName + ".focusRing" : ""
    anchors.fill: parent
    anchors.margins: gap
    z: 100
    visible: shown
    color: "transparent"
    radius: cornerRadius > 0 ? cornerRadius - gap : 0
    border.width: 3
    border.color: Theme.primary

    onShownChanged: if (shown) revealParent()

    // Scrolls the first Flickable around the parent that scrolls up and down (not a row of chips)
    // so that the parent is in its view, never beyond the view's ends.
    function revealParent() {
        const item = ring.parent;
        for (let view = item ? item.parent : null; view; view = view.parent) {
            if (view.contentItem === undefined || view.contentY === undefined || view.flickableDirection === undefined)
                continue;
            if (view.flickableDirection === Flickable.HorizontalFlick)
                continue;
            const top = item.mapToItem(view.contentItem, 0, 0).y - 8;
            const bottom = top + item.height + 16;
            const first = view.originY - view.topMargin;
            const last = Math.max(first, view.originY + view.contentHeight + view.bottomMargin - view.height);
            if (top < view.contentY)
                view.contentY = Math.max(first, top);
            else if (bottom > view.contentY + view.height)
                view.contentY = Math.min(last, Math.min(bottom - view.height, top));
            return;
        }
    }
}
