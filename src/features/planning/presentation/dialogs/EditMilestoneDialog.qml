// The edit milestone dialog over an EditMilestoneViewModel: title, description, start, commit and
// target dates, owner and the issue picker; "Save Changes" rewrites the milestone issue. The root
// fills the window; the dialog sits in the window's overlay. `done` says the dialog has closed.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: root

    required property EditMilestoneViewModel viewModel

    signal done(bool saved)

    objectName: "editMilestone"

    MilestoneDialog {
        id: dialog
        objectName: "editMilestone.dialog"
        title: "Edit Milestone"
        parent: root
        form: root.viewModel
        onDone: (saved) => root.done(saved)
        onOpened: titleField.input.forceActiveFocus()

        header: RowLayout {
            spacing: 12
            MaterialIcon {
                Layout.leftMargin: 24
                Layout.topMargin: 16
                size: 24
                icon: Icons.edit
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 16
                textFormat: Text.PlainText
                text: dialog.title
                font.pixelSize: 22
                color: Theme.onSurface
            }
            IconButton {
                objectName: "editMilestone.close"
                Layout.rightMargin: 8
                Layout.topMargin: 16
                font.pixelSize: 24
                text: Icons.close
                tip: "Close"
                onClicked: root.viewModel.close()
            }
        }

        contentItem: ColumnLayout {
            spacing: 8
            ErrorBox {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                textName: "editMilestone.error"
                detailsName: "editMilestone.errorDetails"
                text: root.viewModel.errorText
                details: root.viewModel.errorDetails
            }
            SignInNotice {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                namePrefix: "editMilestone"
                notice: root.viewModel.signInNotice
            }
            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: form.implicitHeight + 16
                clip: true
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: form
                    x: 24
                    y: 8
                    width: parent.width - 48
                    spacing: 16

                    MilestoneTextField {
                        id: titleField
                        Layout.fillWidth: true
                        namePrefix: "editMilestone.title"
                        label: "Title"
                        hint: "Milestone title"
                        errorText: root.viewModel.titleError
                        text: root.viewModel.title
                        onEdited: (text) => root.viewModel.title = text
                        onAccepted: if (saveButton.enabled) saveButton.clicked()
                    }
                    OutlinedTextArea {
                        Layout.fillWidth: true
                        namePrefix: "editMilestone.description"
                        inputName: "editMilestone.description"
                        label: "Description (optional)"
                        hint: "Explain what this milestone delivers and why it matters to customers"
                        text: root.viewModel.description
                        onEdited: (text) => { if (root.viewModel.description !== text) root.viewModel.description = text }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        DateField {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            namePrefix: "editMilestone.startDate"
                            label: "Start Date"
                            note: "When work begins"
                            dateText: root.viewModel.startDateText
                            hasDate: root.viewModel.hasStartDate
                            onOpenPicker: datePicker.openWith(root.viewModel.selectStartDate())
                            onCleared: root.viewModel.clearStartDate()
                        }
                        DateField {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            namePrefix: "editMilestone.commitDate"
                            label: "Commit Date"
                            note: "Locks scope baseline"
                            dateText: root.viewModel.commitDateText
                            hasDate: root.viewModel.hasCommitDate
                            onOpenPicker: datePicker.openWith(root.viewModel.selectCommitDate())
                            onCleared: root.viewModel.clearCommitDate()
                        }
                    }
                    DateField {
                        Layout.fillWidth: true
                        namePrefix: "editMilestone.targetDate"
                        label: "Target Date (optional)"
                        note: "Rough estimate - internal planning only"
                        dateText: root.viewModel.targetDateText
                        hasDate: root.viewModel.hasTargetDate
                        onOpenPicker: datePicker.openWith(root.viewModel.selectTargetDate())
                        onCleared: root.viewModel.clearTargetDate()
                    }
                    MilestoneTextField {
                        Layout.fillWidth: true
                        namePrefix: "editMilestone.owner"
                        label: "Owner (optional)"
                        hint: "GitHub username"
                        prefix: "@"
                        text: root.viewModel.owner
                        onEdited: (text) => root.viewModel.owner = text
                        onAccepted: if (saveButton.enabled) saveButton.clicked()
                    }
                    IssuePicker {
                        Layout.fillWidth: true
                        namePrefix: "editMilestone.issues"
                        picker: root.viewModel.issuePicker
                        dialogHost: root
                    }
                }
            }
            DialogButtons {
                Layout.fillWidth: true
                topPadding: 0
                bottomPadding: 16
                TextButton {
                    objectName: "editMilestone.cancel"
                    enabled: !root.viewModel.saving
                    text: "Cancel"
                    onClicked: root.viewModel.close()
                }
                FilledButton {
                    id: saveButton
                    objectName: "editMilestone.save"
                    enabled: !root.viewModel.saving && !root.viewModel.signedOut
                    showProgress: root.viewModel.saving
                    text: "Save Changes"
                    onClicked: root.viewModel.save()
                }
            }
        }
    }

    DatePickerDialog {
        id: datePicker
        parent: root
    }
}
