// The team members of the workspace, with add, edit, delete and discovery.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: tab
    required property TeamTabViewModel viewModel

    BusyIndicator {
        objectName: "capacity.team.loading"
        anchors.centerIn: parent
        visible: tab.viewModel.loading
        running: visible
    }
    CapacityLoadError {
        anchors.centerIn: parent
        namePrefix: "capacity.team"
        visible: !tab.viewModel.loading && tab.viewModel.error !== ""
        text: tab.viewModel.error
        onRetry: tab.viewModel.reload()
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !tab.viewModel.loading && tab.viewModel.error === ""
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "capacity.team.count"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tab.viewModel.countText
                font.pixelSize: 16
                color: Theme.onSurface
            }
            TextButton {
                objectName: "capacity.team.discover"
                text: "Discover"
                glyph: Icons.autoAwesome
                onClicked: tab.viewModel.discover()
            }
            TextButton {
                objectName: "capacity.team.add"
                text: "Add"
                glyph: Icons.add
                onClicked: tab.viewModel.openAddDialog()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }

        ColumnLayout {
            objectName: "capacity.team.empty"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
            visible: tab.viewModel.empty
            spacing: 8
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                size: 64
                icon: Icons.people
                color: Theme.onSurfaceVariant
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "No team members yet"
                font.pixelSize: 18
                color: Theme.onSurface
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Add team members to enable capacity planning"
                color: Theme.onSurfaceVariant
            }
        }

        ListView {
            objectName: "capacity.team.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            visible: !tab.viewModel.empty
            model: tab.viewModel.members
            delegate: TeamMemberTile {
                id: tile
                width: ListView.view.width
                onEdit: tab.viewModel.openEditDialog(tile.index)
                onRemove: tab.viewModel.requestDelete(tile.index)
            }
        }
    }

    TeamMemberDialog {
        objectName: "capacity.memberDialog"
        model: tab.viewModel.dialog
        onAccepted: tab.viewModel.saveDialog()
        onRejected: tab.viewModel.cancelDialog()
    }

    ModalDialog {
        id: deleteDialog
        objectName: "capacity.deleteDialog"
        anchors.centerIn: parent
        modal: true
        focus: true
        title: "Delete Team Member"
        width: 360
        property bool wanted: tab.viewModel.deleteOpen
        onWantedChanged: wanted ? open() : close()
        // Qt 6.4's type information lacks Qt.callLater's signature.
        onClosed: Qt.callLater(function() { if (wanted) tab.viewModel.answerDelete(false) }) // qmllint disable type
        Label {
            objectName: "capacity.deleteDialog.text"
            textFormat: Text.PlainText
            text: tab.viewModel.deleteText
        }
        footer: DialogButtons {
            TextButton { objectName: "capacity.deleteDialog.cancel"; text: "Cancel"; onClicked: deleteDialog.reject() }
            FilledButton { objectName: "capacity.deleteDialog.delete"; text: "Delete"; onClicked: deleteDialog.accept() }
        }
        onAccepted: tab.viewModel.answerDelete(true)
        onRejected: tab.viewModel.answerDelete(false)
    }

    DiscoverContributorsDialog {
        objectName: "capacity.discovery"
        model: tab.viewModel.discovery
        onAccepted: tab.viewModel.acceptDiscovery()
        onRejected: tab.viewModel.cancelDiscovery()
    }
}
