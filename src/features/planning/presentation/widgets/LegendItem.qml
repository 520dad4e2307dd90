// One entry of the cost bar's legend: a square (or a short line) and its label.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Row {
    id: item

    property color swatch
    property string label
    property bool line: false

    spacing: 4
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: item.line ? 2 : 8
        radius: item.line ? 1 : 2
        color: item.swatch
    }
    Label {
        textFormat: Text.PlainText
        text: item.label
        font.pixelSize: 11
        color: Theme.outline
    }
}
