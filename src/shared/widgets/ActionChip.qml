// A Material 3 action (assist) chip: a short label in an outlined container 32 high, which runs
// its action on a click, Return, Enter or Space.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Button {
    id: chip

    implicitHeight: 32
    topInset: 0
    bottomInset: 0
    leftPadding: 16
    rightPadding: 16
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    // Enter runs a focused chip as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (chip.enabled) chip.clicked()
    FocusRing { shown: chip.visualFocus; cornerRadius: 8 }

    contentItem: Text {
        textFormat: Text.PlainText
        text: chip.text
        font: chip.font
        color: Theme.onSurface
        opacity: chip.enabled ? 1 : 0.38
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    background: ButtonBackground {
        control: chip
        radius: 8
        outline: Theme.outline
        stateColor: Theme.onSurface
    }
}
