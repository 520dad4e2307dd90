// The Material 3 filled button: primary background, fully rounded.
import QtQuick
import QtQuick.Controls

Button {
    id: button

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftPadding: 24
    rightPadding: 24
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.enabled ? theme.onPrimary : theme.onSurface
        opacity: button.enabled ? 1 : 0.38
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: button.enabled ? theme.primary : theme.onSurface
        opacity: button.enabled ? (button.down ? 0.88 : 1) : 0.12
    }
}
