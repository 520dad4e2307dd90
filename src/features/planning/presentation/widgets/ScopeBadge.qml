// A scope change badge: a trending icon and "+35%" (creep) or "-25%" (reduction).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Rectangle {
    id: badge

    property string text
    property bool reduction: false
    property color foreground
    property color background
    // The palette's shade at a tone that reads on the badge (on a card).
    readonly property color ink: Theme.textOn(foreground, background, Theme.surfaceContainerLow)

    radius: 4
    color: background
    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 2

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            icon: badge.reduction ? Icons.trendingDown : Icons.trendingUp
            color: badge.ink
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: badge.text
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: badge.ink
        }
    }
}
