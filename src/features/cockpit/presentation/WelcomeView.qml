// The cockpit without any workspace: the ways into planning set-up and the demo mode.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: welcome

    required property CockpitViewModel viewModel

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(400, welcome.width) - 64
        spacing: 0
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: Icons.rocketLaunch; size: 80; color: Theme.primary }
        Label { Layout.topMargin: 24; Layout.alignment: Qt.AlignHCenter; text: "Welcome to Kestrune"; font.pixelSize: 28; color: Theme.onSurface }
        Label {
            Layout.topMargin: 8
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Track milestones across all your repositories"
            font.pixelSize: 16
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            id: setUp
            objectName: "cockpit.setUpPlanning"
            Layout.topMargin: 32
            Layout.alignment: Qt.AlignHCenter
            text: "Set Up Planning"
            contentItem: Row {
                spacing: 8
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: Icons.flag; size: 18; color: Theme.onPrimary }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "Set Up Planning"
                    font: setUp.font
                    color: Theme.onPrimary
                }
            }
            onClicked: welcome.viewModel.setUpPlanning()
        }
        OutlinedButton {
            objectName: "cockpit.tryDemo"
            Layout.topMargin: 16
            Layout.alignment: Qt.AlignHCenter
            visible: welcome.viewModel.showTryDemo
            text: "Try Demo Mode"
            glyph: Icons.science
            onClicked: welcome.viewModel.tryDemo()
        }
    }
}
