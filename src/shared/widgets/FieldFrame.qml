// The container of our text fields as the themes draw it: filled, with an outline of the input
// radius that thickens in the primary colour with the focus and turns to the error colour.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Rectangle {
    property bool focused: false
    property bool failed: false
    property bool usable: true

    radius: Theme.inputRadius
    color: Theme.surfaceContainerHighest
    opacity: usable ? 1 : 0.6
    border.width: focused || failed ? 2 : 1
    border.color: failed ? Theme.error : (focused ? Theme.primary : Theme.outline)
}
