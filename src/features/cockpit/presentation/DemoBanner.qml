// Above the demo workspace's content: says that its data is simulated.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Rectangle {
    implicitHeight: content.implicitHeight + 16
    gradient: Gradient {
        orientation: Gradient.Horizontal
        // 85 % at the pale end: at 80 % the white text would not read on the light theme's banner.
        GradientStop { position: 0; color: Qt.rgba(Theme.tertiary.r, Theme.tertiary.g, Theme.tertiary.b, 0.85) }
        GradientStop { position: 1; color: Theme.tertiary }
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        MaterialIcon { icon: Icons.science; size: 16; color: Theme.onTertiary; anchors.verticalCenter: parent.verticalCenter }
        Label { text: "Demo Workspace - Simulated data for testing"; font.pixelSize: 12; font.weight: Font.Medium; color: Theme.onTertiary }
    }
}
