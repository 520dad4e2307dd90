// The create milestone dialog over a CreateMilestoneViewModel: title, commit and target dates,
// owner and the issue picker; "Create" writes the milestone issue. The root fills the window; the
// dialog itself sits in the window's overlay. `done` says the dialog has closed.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: root

    required property CreateMilestoneViewModel viewModel

    signal done(bool created)

    objectName: "createMilestone"

    MilestoneDialog {
        id: dialog
        objectName: "createMilestone.dialog"
        title: "Create Milestone"
        parent: root
        form: root.viewModel
        onDone: (saved) => root.done(saved)
        onOpened: titleField.input.forceActiveFocus()

        header: RowLayout {
            spacing: 8
            IconButton {
                objectName: "createMilestone.close"
                Layout.leftMargin: 8
                Layout.topMargin: 8
                font.pixelSize: 24
                text: Icons.close
                tip: "Close"
                onClicked: root.viewModel.close()
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                textFormat: Text.PlainText
                text: dialog.title
                font.pixelSize: 22
                color: Theme.onSurface
            }
            TextButton {
                id: createButton
                objectName: "createMilestone.create"
                Layout.rightMargin: 16
                Layout.topMargin: 8
                enabled: !root.viewModel.loading && !root.viewModel.signedOut
                text: "Create"
                contentItem: Item {
                    implicitWidth: Math.max(createLabel.implicitWidth, 20)
                    implicitHeight: 20
                    Label {
                        id: createLabel
                        anchors.centerIn: parent
                        visible: !root.viewModel.loading
                        textFormat: Text.PlainText
                        text: createButton.text
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: Theme.primary
                    }
                    ProgressSpinner {
                        objectName: "createMilestone.spinner"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        color: Theme.primary
                        visible: root.viewModel.loading
                    }
                }
                onClicked: root.viewModel.create()
            }
        }

        contentItem: Item {
            ColumnLayout {
                objectName: "createMilestone.notConfigured"
                anchors.centerIn: parent
                width: parent.width - 64
                visible: !root.viewModel.repositoryConfigured
                spacing: 8
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    size: 48
                    icon: Icons.warning
                    color: Theme.error
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    textFormat: Text.PlainText
                    text: "Planning repository not configured"
                    font.pixelSize: 16
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: "Go to Settings (gear icon) to configure a planning repository first."
                    color: Theme.onSurfaceVariant
                }
            }

            Flickable {
                objectName: "createMilestone.form"
                anchors.fill: parent
                visible: root.viewModel.repositoryConfigured
                contentHeight: form.implicitHeight + 32
                clip: true
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: form
                    x: 24
                    y: 8
                    width: parent.width - 48
                    spacing: 16

                    ErrorBox {
                        Layout.fillWidth: true
                        textName: "createMilestone.error"
                        detailsName: "createMilestone.errorDetails"
                        text: root.viewModel.errorText
                        details: root.viewModel.errorDetails
                    }
                    SignInNotice {
                        Layout.fillWidth: true
                        namePrefix: "createMilestone"
                        notice: root.viewModel.signInNotice
                    }
                    MilestoneTextField {
                        id: titleField
                        Layout.fillWidth: true
                        namePrefix: "createMilestone.title"
                        label: "Title *"
                        accessibleName: "Title, required"
                        hint: "e.g., v1.0 Release"
                        icon: Icons.flag
                        errorText: root.viewModel.titleError
                        fieldEnabled: !root.viewModel.loading
                        text: root.viewModel.title
                        onEdited: (text) => root.viewModel.title = text
                        onAccepted: if (createButton.enabled) createButton.clicked()
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Repeater {
                            model: [
                                { key: "commit", label: "Commit Date", note: "Locks scope baseline", icon: Icons.calendarToday },
                                { key: "target", label: "Target Date", note: "Rough estimate", icon: Icons.calendarEvent }
                            ]
                            delegate: ColumnLayout {
                                id: dateColumn
                                required property var modelData
                                readonly property bool isCommit: dateColumn.modelData.key === "commit"
                                readonly property bool hasDate: dateColumn.isCommit ? root.viewModel.hasCommitDate
                                                                         : root.viewModel.hasTargetDate
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.alignment: Qt.AlignTop
                                spacing: 2
                                Label {
                                    textFormat: Text.PlainText
                                    text: dateColumn.modelData.label
                                    font.pixelSize: 14
                                    font.weight: Font.Medium
                                    color: Theme.onSurface
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: dateColumn.modelData.note
                                    font.pixelSize: 12
                                    color: Theme.onSurfaceVariant
                                }
                                // Anchored, not laid out: the clear button takes its place at the
                                // end whenever a date is set, and the headers above stay put.
                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: dateButton.implicitHeight
                                    OutlinedButton {
                                        id: dateButton
                                        objectName: "createMilestone." + dateColumn.modelData.key + "Date"
                                        anchors.left: parent.left
                                        anchors.right: clearButton.visible ? clearButton.left : parent.right
                                        anchors.rightMargin: clearButton.visible ? 4 : 0
                                        enabled: !root.viewModel.loading
                                        tint: Theme.onSurface
                                        glyph: dateColumn.modelData.icon
                                        text: dateColumn.isCommit ? root.viewModel.commitDateText
                                                                  : root.viewModel.targetDateText
                                        Accessible.name: dateColumn.modelData.label
                                        Accessible.description: text
                                        onClicked: datePicker.openWith(dateColumn.isCommit
                                                                       ? root.viewModel.selectCommitDate()
                                                                       : root.viewModel.selectTargetDate())
                                    }
                                    IconButton {
                                        id: clearButton
                                        objectName: "createMilestone.clear" + (dateColumn.isCommit ? "Commit" : "Target")
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: dateColumn.hasDate
                                        implicitWidth: 40
                                        implicitHeight: 40
                                        font.pixelSize: 18
                                        text: Icons.clear
                                        tip: "Clear " + dateColumn.modelData.label
                                        onClicked: dateColumn.isCommit ? root.viewModel.clearCommitDate()
                                                                       : root.viewModel.clearTargetDate()
                                    }
                                }
                            }
                        }
                    }
                    MilestoneTextField {
                        Layout.fillWidth: true
                        namePrefix: "createMilestone.owner"
                        label: "Owner (Optional)"
                        hint: "GitHub username"
                        icon: Icons.person
                        prefix: "@"
                        fieldEnabled: !root.viewModel.loading
                        text: root.viewModel.owner
                        onEdited: (text) => root.viewModel.owner = text
                        onAccepted: if (createButton.enabled) createButton.clicked()
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
                        Label {
                            textFormat: Text.PlainText
                            text: "Issues"
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.onSurfaceVariant
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
                    }
                    IssuePicker {
                        Layout.fillWidth: true
                        namePrefix: "createMilestone.issues"
                        picker: root.viewModel.issuePicker
                        dialogHost: root
                    }
                }
            }
        }
    }

    DatePickerDialog {
        id: datePicker
        parent: root
    }
}
