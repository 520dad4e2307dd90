// A raised surface drawn with plain rectangles, so that every scene graph renderer shows it: the
// fill with a thin outline over a few widening translucent rims that stand in for the shadow (the
// style's elevation is a shader effect, which the software renderer leaves out).
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Item {
    id: surface

    property color color: Theme.surfaceContainerHigh
    property real radius: 28
    property color borderColor: Theme.outlineVariant
    // The shadow's reach in pixels (0: none).
    property int elevation: 3

    Repeater {
        model: surface.elevation
        delegate: Rectangle {
            required property int index
            readonly property int grow: index + 1
            x: -grow
            y: -grow + Math.ceil(surface.elevation / 2)
            width: surface.width + 2 * grow
            height: surface.height + 2 * grow
            radius: surface.radius + grow
            antialiasing: true
            color: Qt.rgba(Theme.shadow.r, Theme.shadow.g, Theme.shadow.b, 0.1 / grow)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        antialiasing: true
        color: surface.color
        border.width: 1
        border.color: surface.borderColor
    }
}
