// A tool button that shows one glyph of the icon font (its `text`, a Material Icons code point)
// as plain text, with an optional tool tip (`tip`).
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
    PlainToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }
}
