// The workspace's repositories by workstream, with adding and removing mappings.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: tab
    required property WorkstreamsTabViewModel viewModel

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.viewModel.loading
        running: visible
    }
    CapacityLoadError {
        anchors.centerIn: parent
        namePrefix: "capacity.workstreams"
        visible: !tab.viewModel.loading && tab.viewModel.error !== ""
        text: tab.viewModel.error
        onRetry: tab.viewModel.reload()
    }

    ScrollView {
        anchors.fill: parent
        visible: !tab.viewModel.loading && tab.viewModel.error === ""
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 12
            Label { textFormat: Text.PlainText; text: tab.viewModel.intro; color: Theme.onSurfaceVariant }
            Repeater {
                model: tab.viewModel.sections
                delegate: WorkstreamSection {
                    id: section
                    Layout.fillWidth: true
                    onAddRepo: tab.viewModel.openAddDialog(section.workstream)
                    onRemoveRepo: (id) => tab.viewModel.removeRepo(id)
                }
            }
        }
    }

    AddRepoDialog {
        objectName: "capacity.addRepoDialog"
        wanted: tab.viewModel.dialogOpen
        onSubmit: (text) => tab.viewModel.submitAddDialog(text)
        onCancel: tab.viewModel.cancelAddDialog()
    }
}
