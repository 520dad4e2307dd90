// The Material 3 outlined button, with an optional leading icon; `tint` colours label and icon.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Button {
    id: button

    property string icon: ""
    property int iconSize: 18
    property color tint: theme.primary

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftPadding: icon.length > 0 ? 16 : 24
    rightPadding: 24
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    contentItem: RowLayout {
        spacing: 8
        opacity: button.enabled ? 1 : 0.38
        MaterialIcon {
            visible: button.icon.length > 0
            icon: button.icon
            size: button.iconSize
            color: button.enabled ? button.tint : theme.onSurface
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: button.text
            font: button.font
            color: button.enabled ? button.tint : theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        radius: height / 2
        color: button.down ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.12) : "transparent"
        border.width: 1
        border.color: button.enabled ? theme.outline : Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.12)
    }
}
