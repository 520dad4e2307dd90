// The Material 3 floating action button: an icon (one of Icons, in `glyph`) on a
// raised container, drawn with plain items so every renderer shows it. Its `tip` names it, on
// hover and to a screen reader.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

AbstractButton {
    id: button

    property string glyph: ""
    property string tip: ""

    implicitWidth: 56
    implicitHeight: 56
    hoverEnabled: true

    // Enter runs a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: if (button.enabled) button.clicked()

    contentItem: MaterialIcon {
        icon: button.glyph
        size: 24
        color: Theme.onPrimaryContainer
    }
    background: ElevatedSurface {
        radius: 16
        color: Theme.primaryContainer
        borderColor: "transparent"
        elevation: button.down ? 2 : 4

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            antialiasing: true
            color: Theme.onPrimaryContainer
            opacity: button.down ? 0.12 : (button.hovered ? 0.08 : 0)
        }
        FocusRing { owner: button; shown: button.visualFocus; cornerRadius: parent.radius }
    }
    PlainToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }
}
