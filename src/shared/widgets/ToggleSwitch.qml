// A switch drawn with plain rectangles, so every renderer shows its handle (the style's is a
// shader effect): the track, the handle that moves to the end and grows while on, and the label
// as plain text.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Switch {
    id: control

    // Enter toggles a focused switch as Space does.
    Keys.onReturnPressed: { toggle(); toggled(); clicked(); }
    Keys.onEnterPressed: { toggle(); toggled(); clicked(); }
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: if (control.enabled) { toggle(); toggled(); clicked(); }
    Accessible.onToggleAction: if (control.enabled) { toggle(); toggled(); clicked(); }

    indicator: Rectangle {
        objectName: control.objectName.length > 0 ? control.objectName + ".track" : ""
        implicitWidth: 52
        implicitHeight: 32
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        antialiasing: true
        color: control.checked ? Theme.primary : Theme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: Theme.outline
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            objectName: control.objectName.length > 0 ? control.objectName + ".handle" : ""
            readonly property real size: control.down ? 28 : (control.checked ? 24 : 16)
            x: parent.height / 2 + control.visualPosition * (parent.width - parent.height) - width / 2
            y: (parent.height - height) / 2
            width: size
            height: size
            radius: size / 2
            antialiasing: true
            color: control.checked ? Theme.onPrimary : Theme.outline
            Behavior on x {
                enabled: !control.down
                NumberAnimation { duration: 150 }
            }
        }
        FocusRing { owner: control; shown: control.visualFocus; cornerRadius: parent.radius }
    }
    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: Theme.onSurface
        opacity: control.enabled ? 1 : 0.38
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
