// A slider that shows the keyboard focus mark around its handle as soon as Tab reaches it (the
// style marks it only while it is moved). The arrow keys move it, as the stock one does. A screen
// reader names it by its `label` and reads its value within its range.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Slider {
    id: control

    property string label: ""
    // The range as Qt's accessible value reads it (it asks for these names, not from and to).
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    Accessible.role: Accessible.Slider
    Accessible.name: label

    FocusRing {
        owner: control
        parent: control.handle
        shown: control.visualFocus
        cornerRadius: control.handle ? control.handle.width / 2 : 0
    }
}
