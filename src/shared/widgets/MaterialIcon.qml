// One glyph of the Material Icons font, by its code point ("\ue2c7").
import QtQuick
import Kestrune

Text {
    property string icon
    property int size: 24

    text: icon
    font.family: "Material Icons"
    font.pixelSize: size
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    color: Theme.onSurfaceVariant
}
