// The Material 3 filled button: primary background, fully rounded, with an optional leading icon (a
// Material Icons code point in `glyph`). While `showProgress`, a small white progress ring stands in
// place of the label and icon.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kestrune

Button {
    id: button

    property bool showProgress: false
    property string glyph: ""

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
    FocusRing { shown: button.visualFocus; cornerRadius: button.height / 2 }

    contentItem: Item {
        implicitWidth: button.showProgress ? 20 : label.implicitWidth + (icon.visible ? icon.implicitWidth + 8 : 0)
        implicitHeight: label.implicitHeight

        Text {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: !button.showProgress && button.glyph.length > 0
            textFormat: Text.PlainText
            text: button.glyph
            font.family: "Material Icons"
            font.pixelSize: 18
            color: label.color
            opacity: label.opacity
        }
        Text {
            id: label
            anchors.fill: parent
            anchors.leftMargin: icon.visible ? icon.implicitWidth + 8 : 0
            visible: !button.showProgress
            textFormat: Text.PlainText
            text: button.text
            font: button.font
            color: button.enabled ? Theme.onPrimary : Theme.onSurface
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
    background: ButtonBackground {
        control: button
        // A busy button keeps its colour so that the white ring shows on it.
        fill: button.enabled || button.showProgress ? Theme.primary
                                                    : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
        stateColor: Theme.onPrimary
    }
}
