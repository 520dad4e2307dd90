// A Material 3 input chip: a label (plain text, often outside data) and a remove mark that emits
// `removed`. It is never wider than `maximumWidth` (the row it stands in): a longer label is cut
// with an ellipsis, its whole text in a tool tip, so the remove mark stays in reach. Its children are
// named "<its name>.label" and "<its name>.remove".
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Rectangle {
    id: chip

    property string text
    property real maximumWidth: parent ? parent.width : implicitWidth
    signal removed()

    implicitWidth: 10 + label.implicitWidth + 6 + remove.width + 4
    implicitHeight: 32
    width: Math.min(implicitWidth, maximumWidth)
    height: implicitHeight
    radius: 8
    color: "transparent"
    border.color: Theme.outline

    Label {
        id: label
        objectName: chip.objectName.length > 0 ? chip.objectName + ".label" : ""
        x: 10
        width: Math.max(0, chip.width - x - 6 - remove.width - 4)
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: chip.text
        color: Theme.onSurface
        HoverHandler { id: hover }
        PlainToolTip {
            visible: hover.hovered && label.truncated
            text: chip.text
        }
    }
    IconButton {
        id: remove
        objectName: chip.objectName.length > 0 ? chip.objectName + ".remove" : ""
        x: chip.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        padding: 0
        font.pixelSize: 16
        text: Icons.close
        tip: "Remove " + chip.text
        onClicked: chip.removed()
    }
}
