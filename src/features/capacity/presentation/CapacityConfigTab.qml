// The planning configuration: sprint length, focus factor, velocity window and done statuses.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: tab
    required property ConfigTabViewModel viewModel

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.viewModel.loading
        running: visible
    }
    CapacityLoadError {
        anchors.centerIn: parent
        namePrefix: "capacity.config"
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
            spacing: 16

            Card {
                Layout.fillWidth: true
                ColumnLayout {
                    id: sprint
                    anchors.fill: parent
                    spacing: 12
                    Label { text: "Sprint Settings"; font.pixelSize: 16; color: Theme.onSurface }
                    RowLayout {
                        Layout.fillWidth: true
                        Label { id: sprintLengthLabel; Layout.fillWidth: true; text: "Sprint Length (working days)"; color: Theme.onSurface }
                        DropDown {
                            objectName: "capacity.config.sprintLength"
                            label: sprintLengthLabel.text
                            Layout.preferredWidth: 120
                            // The field's text keeps its own padding: at 120 wide the control's
                            // would leave too little for "10 days".
                            leftPadding: 0
                            rightPadding: 0
                            model: tab.viewModel.sprintLengthChoices
                            currentIndex: tab.viewModel.sprintLengthIndex
                            displayText: tab.viewModel.sprintLengthText
                            onActivated: (i) => tab.viewModel.chooseSprintLength(i)
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { id: focusFactorLabel; Layout.fillWidth: true; text: "Focus Factor"; color: Theme.onSurface }
                            Label { Layout.fillWidth: true; text: "Buffer for meetings, interrupts, etc."; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                        }
                        FocusSlider {
                            id: focusFactor
                            objectName: "capacity.config.focusFactor"
                            label: focusFactorLabel.text
                            Layout.preferredWidth: 150
                            from: 0.5; to: 1.0; stepSize: 0.05; snapMode: Slider.SnapAlways
                            value: tab.viewModel.focusFactor
                            onMoved: tab.viewModel.setFocusFactor(value)
                            SliderValueLabel { slider: focusFactor; text: tab.viewModel.focusFactorLabel }
                        }
                        Label {
                            objectName: "capacity.config.focusFactorText"
                            textFormat: Text.PlainText
                            text: tab.viewModel.focusFactorText
                            color: Theme.onSurface
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { id: velocityWindowLabel; Layout.fillWidth: true; text: "Velocity Window"; color: Theme.onSurface }
                            Label { Layout.fillWidth: true; text: "Iterations for rolling average"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                        }
                        DropDown {
                            objectName: "capacity.config.velocityWindow"
                            label: velocityWindowLabel.text
                            Layout.preferredWidth: 120
                            // The field's text keeps its own padding: at 120 wide the control's
                            // would leave too little for "10 days".
                            leftPadding: 0
                            rightPadding: 0
                            model: tab.viewModel.velocityWindowChoices
                            currentIndex: tab.viewModel.velocityWindowIndex
                            displayText: tab.viewModel.velocityWindowText
                            onActivated: (i) => tab.viewModel.chooseVelocityWindow(i)
                        }
                    }
                }
            }

            Card {
                Layout.fillWidth: true
                ColumnLayout {
                    id: done
                    anchors.fill: parent
                    spacing: 8
                    Label { text: "Done Statuses"; font.pixelSize: 16; color: Theme.onSurface }
                    Label { text: "Issue statuses considered complete"; color: Theme.onSurfaceVariant }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: tab.viewModel.doneStatuses
                            delegate: InputChip {
                                required property string modelData
                                required property int index
                                objectName: "capacity.config.status" + index
                                text: modelData
                                onRemoved: tab.viewModel.removeDoneStatus(modelData)
                            }
                        }
                        ActionChip { objectName: "capacity.config.addStatus"; text: "+ Add"; onClicked: tab.viewModel.openStatusDialog() }
                    }
                }
            }
        }
    }

    ModalDialog {
        id: statusDialog
        objectName: "capacity.config.statusDialog"
        anchors.centerIn: Overlay.overlay
        modal: true
        title: "Add Done Status"
        width: 360
        // Open while the view model says so: it takes one "Add" and closes, so a second click on the
        // closing dialog adds nothing.
        property bool wanted: tab.viewModel.statusDialogOpen
        onWantedChanged: wanted ? open() : close()
        onClosed: if (wanted) tab.viewModel.closeStatusDialog()
        onAboutToShow: statusField.text = ""
        onOpened: statusField.input.forceActiveFocus()
        OutlinedTextField {
            id: statusField
            namePrefix: "capacity.config.statusDialog"
            anchors.left: parent.left
            anchors.right: parent.right
            label: "Status"
            hint: "e.g., Done, Closed, Completed"
            onAccepted: if (statusDialog.opened) addButton.clicked()
        }
        footer: DialogButtons {
            TextButton { objectName: "capacity.config.statusDialog.cancel"; text: "Cancel"; onClicked: tab.viewModel.closeStatusDialog() }
            FilledButton {
                id: addButton
                objectName: "capacity.config.statusDialog.add"
                text: "Add"
                onClicked: tab.viewModel.addDoneStatus(statusField.text)
            }
        }
    }
}
