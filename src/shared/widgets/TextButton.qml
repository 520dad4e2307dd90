// The Material 3 text button: a label (and an optional icon) without a container.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Button {
    id: button

    property string glyph: ""
    property color tint: Theme.primary

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase
    flat: true

    // Enter runs a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled) button.clicked()
    FocusRing { shown: button.visualFocus; cornerRadius: button.height / 2 }

    contentItem: RowLayout {
        spacing: 8
        opacity: button.enabled ? 1 : 0.38
        MaterialIcon {
            visible: button.glyph.length > 0
            icon: button.glyph
            size: 18
            color: button.tint
        }
        Text {
            textFormat: Text.PlainText
            text: button.text
            font: button.font
            color: button.tint
            verticalAlignment: Text.AlignVCenter
        }
    }
    background: ButtonBackground {
        control: button
        stateColor: button.tint
    }
}
