// The Material 3 outlined button, with an optional leading icon (one of Icons, in
// `glyph`); `tint` colours label and icon. Icon and label stay centred in a wide button.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Button {
    id: button

    property string glyph: ""
    property int glyphSize: 18
    property color tint: Theme.primary

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftPadding: glyph.length > 0 ? 16 : 24
    rightPadding: 24
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    // Enter runs a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled) button.clicked()
    FocusRing { shown: button.visualFocus; cornerRadius: button.height / 2 }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        RowLayout {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 8
            opacity: button.enabled ? 1 : 0.38

            MaterialIcon {
                visible: button.glyph.length > 0
                icon: button.glyph
                size: button.glyphSize
                color: button.enabled ? button.tint : Theme.onSurface
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: button.text
                font: button.font
                color: button.enabled ? button.tint : Theme.onSurface
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }
    background: ButtonBackground {
        control: button
        outline: button.enabled ? Theme.outline : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
        stateColor: button.tint
    }
}
