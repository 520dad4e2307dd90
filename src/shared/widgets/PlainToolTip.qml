// A tool tip with plain text (it often quotes outside data) in the theme's inverse colours on a
// solid surface, readable in both themes. Declare it inside the item it explains.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

ToolTip {
    id: tip

    property real maximumWidth: 360

    width: Math.min(implicitWidth, maximumWidth)
    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        font.pixelSize: 12
        wrapMode: Text.Wrap
        color: Theme.inverseOnSurface
    }
    background: Rectangle {
        radius: 4
        color: Theme.inverseSurface
    }
}
