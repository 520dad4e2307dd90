// Creating a workspace: its name, the user's repositories to tick, and "Create Workspace". The
// leading button closes (a workspace exists) or asks whether to sign out (none yet).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property WorkspaceSetupViewModel viewModel
    readonly property bool creating: viewModel.creating

    objectName: "workspaceSetup"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }

    // The keyboard's and mouse's back, as the leading button.
    function goBack() { screen.viewModel.handleClose() }

    header: ToolBar {
        height: 64
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4
            IconButton {
                objectName: "workspaceSetup.close"
                font.pixelSize: 24
                text: screen.viewModel.hasWorkspaces ? Icons.close : Icons.arrowBack
                tip: screen.viewModel.closeTooltip
                onClicked: screen.viewModel.handleClose()
            }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: screen.viewModel.title
                font.pixelSize: 22
                color: Theme.onSurface
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        OutlinedTextField {
            id: nameField
            objectName: "workspaceSetup.nameField"
            namePrefix: "workspaceSetup.name"
            Layout.fillWidth: true
            label: screen.viewModel.nameLabel
            hint: screen.viewModel.nameHint
            leadingIcon: Icons.folder
            inputEnabled: !screen.creating
            Component.onCompleted: text = screen.viewModel.name
            onTextChanged: if (screen.viewModel.name !== text) screen.viewModel.name = text
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: screen.viewModel.selectHeading
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            Rectangle {
                visible: screen.viewModel.hasSelection
                radius: 8
                color: Theme.primaryContainer
                implicitWidth: chipText.implicitWidth + 24
                implicitHeight: 32
                Label {
                    id: chipText
                    objectName: "workspaceSetup.selectedChip"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: screen.viewModel.selectedText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.onPrimaryContainer
                }
            }
        }

        Rectangle {
            objectName: "workspaceSetup.errorCard"
            Layout.fillWidth: true
            visible: screen.viewModel.errorText.length > 0
            radius: Theme.cardRadius
            color: Theme.errorContainer
            implicitHeight: errorRow.implicitHeight + 24
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                MaterialIcon { Layout.alignment: Qt.AlignTop; icon: Icons.error; size: 22; color: Theme.onErrorContainer }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    SelectableText {
                        objectName: "workspaceSetup.error"
                        Layout.fillWidth: true
                        wrapMode: TextEdit.Wrap
                        text: screen.viewModel.errorText
                        color: Theme.onErrorContainer
                    }
                    SelectableText {
                        objectName: "workspaceSetup.errorDetails"
                        Layout.fillWidth: true
                        visible: text !== ""
                        // The error's own text holds addresses without spaces: break anywhere.
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        text: screen.viewModel.errorDetails
                        font.pixelSize: 11
                        opacity: 0.8
                        color: Theme.onErrorContainer
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SignInNotice {
                anchors.centerIn: parent
                z: 1  // over the (empty) list
                width: Math.min(parent.width, 480)
                namePrefix: "workspaceSetup"
                notice: screen.viewModel.signInNotice
            }
            BusyIndicator {
                objectName: "workspaceSetup.loading"
                anchors.centerIn: parent
                visible: screen.viewModel.loading
                running: visible
            }
            ColumnLayout {
                anchors.centerIn: parent
                visible: screen.viewModel.showEmpty
                spacing: 8
                MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: Icons.inbox; size: 64 }
                Label {
                    objectName: "workspaceSetup.empty"
                    Layout.alignment: Qt.AlignHCenter
                    textFormat: Text.PlainText
                    text: screen.viewModel.emptyText
                    font.pixelSize: 16
                    color: Theme.onSurfaceVariant
                }
                TextButton {
                    objectName: "workspaceSetup.refresh"
                    Layout.alignment: Qt.AlignHCenter
                    text: screen.viewModel.refreshLabel
                    onClicked: screen.viewModel.loadRepositories()
                }
            }
            ListView {
                objectName: "workspaceSetup.list"
                anchors.fill: parent
                visible: !screen.viewModel.loading && !screen.viewModel.showEmpty
                clip: true
                spacing: 8
                model: screen.viewModel.repositories
                ScrollBar.vertical: ScrollBar {}

                delegate: Card {
                    id: row

                    required property int index
                    required property string name
                    required property string fullName
                    required property string description
                    required property bool hasDescription
                    required property bool isPrivate
                    required property bool selected

                    objectName: "workspaceSetup.repository" + index
                    width: ListView.view.width
                    padding: 12
                    opacity: screen.creating ? 0.6 : 1

                    RowLayout {
                        width: parent.width
                        spacing: 12
                        MaterialIcon {
                            objectName: "workspaceSetup.repository" + row.index + ".check"
                            icon: row.selected ? Icons.checkBox : Icons.checkBoxOutlineBlank
                            color: row.selected ? Theme.primary : Theme.onSurfaceVariant
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: row.name
                                font.pixelSize: 16
                                font.weight: Font.Medium
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: row.fullName
                                font.pixelSize: 12
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: row.hasDescription
                                textFormat: Text.PlainText
                                text: row.description
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        MaterialIcon {
                            icon: row.isPrivate ? Icons.lock : Icons.globe
                            size: 20
                        }
                    }
                    TapArea {
                        ringInside: true
                        ringRadius: Theme.cardRadius
                        anchors.fill: parent
                        anchors.margins: -row.padding
                        enabled: !screen.creating
                        onClicked: screen.viewModel.toggle(row.index)
                        // A check box of the repository: chosen ones go into the workspace.
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: row.fullName
                        Accessible.description: row.description
                        Accessible.checkable: true
                        Accessible.checked: row.selected
                        Accessible.onToggleAction: if (enabled) clicked(null)
                    }
                }
            }
        }

        FilledButton {
            objectName: "workspaceSetup.create"
            Layout.fillWidth: true
            implicitHeight: 48
            text: screen.viewModel.createLabel
            showProgress: screen.creating
            enabled: !screen.creating
            onClicked: screen.viewModel.createWorkspace()
        }
    }

    ModalDialog {
        id: signOutDialog
        objectName: "workspaceSetup.signOutDialog"
        anchors.centerIn: parent
        modal: true
        focus: true
        width: Math.min(400, screen.width - 48)
        title: screen.viewModel.signOutTitle
        onClosed: screen.viewModel.stay()

        Label {
            width: signOutDialog.availableWidth
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: screen.viewModel.signOutText
            color: Theme.onSurfaceVariant
        }
        footer: DialogButtons {
            rightPadding: 16
            bottomPadding: 16
            TextButton {
                objectName: "workspaceSetup.stay"
                text: screen.viewModel.stayLabel
                onClicked: signOutDialog.close()
            }
            FilledButton {
                objectName: "workspaceSetup.signOut"
                text: screen.viewModel.signOutLabel
                onClicked: screen.viewModel.signOut()
            }
        }
    }

    Connections {
        target: screen.viewModel
        // Typing would end a binding of the field's text: the view model's changes are set instead.
        function onNameChanged() {
            if (nameField.text !== screen.viewModel.name)
                nameField.text = screen.viewModel.name
        }
        function onConfirmingSignOutChanged() {
            if (screen.viewModel.confirmingSignOut)
                signOutDialog.open()
            else
                signOutDialog.close()
        }
    }
}
