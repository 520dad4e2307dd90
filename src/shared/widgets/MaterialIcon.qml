// One glyph of the Material Icons font: `icon` is its text (Icons.refresh), or `iconName` its
// name in Icons, as view models hand glyphs out ("refresh"). A glyph is never read out: what it
// means is said by the control that shows it.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Text {
    property string icon
    property string iconName
    property int size: 24

    text: iconName !== "" ? (Icons[iconName] ?? "") : icon
    font.family: "Material Icons"
    font.pixelSize: size
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    color: Theme.onSurfaceVariant
    Accessible.ignored: true
}
