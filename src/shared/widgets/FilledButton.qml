// The Material 3 filled button: primary background, fully rounded, with an optional leading icon (a
// glyph of Icons in `glyph`). While `showProgress`, a small progress indicator (of
// `progressSize`, stroke 2) stands in place of the icon, or of the label when the button has none.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Button {
    id: button

    property bool showProgress: false
    property string glyph: ""
    property int progressSize: 20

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
        // The width of icon and label, also while busy: the button keeps its size.
        implicitWidth: label.implicitWidth + (button.glyph.length > 0 ? icon.implicitWidth + 8 : 0)
        implicitHeight: label.implicitHeight

        MaterialIcon {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: button.glyph.length > 0 && !button.showProgress
            icon: button.glyph
            size: 18
            color: label.color
            opacity: label.opacity
        }
        Text {
            id: label
            objectName: button.objectName.length > 0 ? button.objectName + ".label" : ""
            anchors.fill: parent
            anchors.leftMargin: button.glyph.length > 0 ? icon.implicitWidth + 8 : 0
            // Without an icon the indicator takes the label's place.
            visible: !button.showProgress || button.glyph.length > 0
            textFormat: Text.PlainText
            text: button.text
            font: button.font
            color: button.enabled || button.showProgress ? Theme.onPrimary : Theme.onSurface
            opacity: button.enabled ? 1 : (button.showProgress ? 0.8 : 0.38)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        ProgressSpinner {
            objectName: button.objectName.length > 0 ? button.objectName + ".progress" : ""
            // In the icon's place, or in the middle where the label was.
            x: button.glyph.length > 0 ? (icon.implicitWidth - width) / 2 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: button.progressSize
            height: button.progressSize
            visible: button.showProgress
            color: Theme.onPrimary
        }
    }
    background: ButtonBackground {
        control: button
        // A busy button keeps its colour so that the indicator shows on it.
        fill: button.enabled || button.showProgress ? Theme.primary
                                                    : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
        stateColor: Theme.onPrimary
    }
}
