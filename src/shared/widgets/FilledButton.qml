// The Material 3 filled button: primary background, fully rounded. While `showProgress`, a small white
// progress ring stands in place of the label.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Button {
    id: button

    property bool showProgress: false

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftPadding: 24
    rightPadding: 24
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    contentItem: Item {
        implicitWidth: button.showProgress ? 20 : label.implicitWidth
        implicitHeight: label.implicitHeight

        Text {
            id: label
            anchors.fill: parent
            visible: !button.showProgress
            textFormat: Text.PlainText
            text: button.text
            font: button.font
            color: button.enabled ? theme.onPrimary : theme.onSurface
            opacity: button.enabled ? 1 : 0.38
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        BusyIndicator {
            objectName: button.objectName.length > 0 ? button.objectName + ".progress" : ""
            anchors.centerIn: parent
            visible: button.showProgress
            running: button.showProgress
            width: 20
            height: 20
            padding: 0
            Material.accent: "white"
        }
    }
    background: Rectangle {
        radius: height / 2
        // A busy button keeps its colour so that the white ring shows on it.
        color: button.enabled || button.showProgress ? theme.primary : theme.onSurface
        opacity: button.enabled || button.showProgress ? (button.down ? 0.88 : 1) : 0.12
    }
}
