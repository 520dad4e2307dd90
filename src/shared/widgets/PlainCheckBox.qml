// A check box drawn from the icon font (the style's check mark is a tinted image that leaks its
// texture in Qt 6.4) with its label as plain text.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

CheckBox {
    id: control

    // Enter toggles a focused box as Space does.
    Keys.onReturnPressed: { toggle(); toggled(); clicked(); }
    Keys.onEnterPressed: { toggle(); toggled(); clicked(); }
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: if (control.enabled) { toggle(); toggled(); clicked(); }
    Accessible.onToggleAction: if (control.enabled) { toggle(); toggled(); clicked(); }

    indicator: MaterialIcon {
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        icon: control.checked ? Icons.checkBox : Icons.checkBoxOutlineBlank
        size: 24
        color: control.checked ? Theme.primary : Theme.onSurfaceVariant
        opacity: control.enabled ? 1 : 0.38
        FocusRing { owner: control; shown: control.visualFocus; cornerRadius: 4 }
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
