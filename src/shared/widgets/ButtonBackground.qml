// The container behind each of our buttons: the fill, the outline and the state layer that shows
// hover and press in `stateColor`. The one place that draws a button's background.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Kestrune

Rectangle {
    id: background

    required property T.AbstractButton control
    property color fill: "transparent"
    property color outline: "transparent"
    property color stateColor: Theme.primary

    radius: height / 2
    antialiasing: true
    color: fill
    border.width: outline.a > 0 ? 1 : 0
    border.color: outline

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        antialiasing: true
        color: background.stateColor
        opacity: !background.control.enabled ? 0
               : background.control.down ? 0.12 : (background.control.hovered ? 0.08 : 0)
    }
}
