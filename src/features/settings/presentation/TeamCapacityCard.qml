// The entry to the team and capacity settings of the selected workspace.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    required property SettingsViewModel viewModel

    objectName: "settings.teamCard"

    RowLayout {
        width: parent.width
        spacing: 12
        Rectangle {
            width: 40
            height: 40
            radius: 8
            color: Theme.primaryContainer
            MaterialIcon { anchors.centerIn: parent; icon: Icons.people; size: 22; color: Theme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                text: card.viewModel.teamTitle
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.viewModel.teamText
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        MaterialIcon { icon: Icons.chevronRight; size: 24 }
    }
    TapArea {
        ringRadius: Theme.cardRadius
        objectName: "settings.teamCapacity"
        anchors.fill: parent
        anchors.margins: -card.padding
        enabled: card.viewModel.canOpenCapacity
        onClicked: card.viewModel.openCapacity()
        Accessible.name: card.viewModel.teamTitle
        Accessible.description: card.viewModel.teamText
    }
}
