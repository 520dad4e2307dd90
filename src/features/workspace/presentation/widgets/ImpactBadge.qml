// The signed effect of one piece of evidence on the health score: "+20%" in green, "-5%" in the
// error colours.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

Rectangle {
    id: badge

    property string text
    property color foreground
    property color background

    radius: 4
    color: background
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4

    Label {
        id: label
        objectName: badge.objectName + ".text"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: badge.text
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: badge.foreground
    }
}
