// A health score as a ring with its percentage, until the shared health indicator is available.
import QtQuick
import QtQuick.Controls

Item {
    id: gauge
    property real score: 0
    property int size: 40
    property bool showLabel: false
    readonly property color tint: score >= 0.7 ? theme.healthGood : (score >= 0.4 ? theme.healthFair : theme.healthPoor)
    implicitWidth: size
    implicitHeight: size
    Rectangle { anchors.fill: parent; radius: width / 2; color: "transparent"; border.width: Math.max(3, gauge.size / 12); border.color: gauge.tint }
    Label {
        anchors.centerIn: parent
        text: Math.floor(gauge.score * 100) + (gauge.showLabel ? "%" : "")
        font.pixelSize: gauge.size / 3.2
        font.weight: Font.Bold
        color: theme.onSurface
    }
}
