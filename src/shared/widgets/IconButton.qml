// A tool button that shows one glyph of the icon font (its `text`, a Material Icons code point)
// as plain text, with an optional tool tip (`tip`). Its hover and press circle is our own: the
// style's unclipped ripple is drawn at the window's corner by the software renderer.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ToolButton {
    id: button

    property string tip: ""

    font.family: "Material Icons"
    font.pixelSize: 24

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.enabled ? button.Material.foreground : button.Material.hintTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: ButtonBackground {
        control: button
        implicitWidth: button.Material.touchTarget
        implicitHeight: button.Material.touchTarget
        // A circle of at most 40 px in the middle of the touch target.
        width: Math.min(40, button.width, button.height)
        height: width
        x: (button.width - width) / 2
        y: (button.height - height) / 2
        stateColor: theme.onSurfaceVariant
        FocusRing { shown: button.visualFocus; cornerRadius: parent.radius }
    }
    PlainToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }
}
