// What the issue selector dialog shows of its selector: the workspace's repositories, the search
// field and the chosen repository's open issues with their story-point chips. Its selector must
// outlive it: the dialog lets it go before the selector is done.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: content

    required property IssueSelectorViewModel selector
    // A row is clicked: its maker lets these contents go, then picks it.
    signal picked(int index)

    // As the dialog opens, the repository box takes the focus.
    function focusRepositoryBox() { repositoryBox.forceActiveFocus(); }

    spacing: 12

    ProgressBar {
        objectName: "issueSelector.reposLoading"
        visible: content.selector.repositoriesState === IssueSelectorViewModel.RepositoriesState.Loading
        indeterminate: true
        Layout.fillWidth: true
    }
    SelectableText {
        objectName: "issueSelector.reposError"
        visible: content.selector.repositoriesState === IssueSelectorViewModel.RepositoriesState.Error
        Layout.fillWidth: true
        wrapMode: TextEdit.Wrap
        text: content.selector.repositoriesErrorText
        color: Theme.error
    }
    Label {
        objectName: "issueSelector.noRepos"
        visible: content.selector.repositoriesState === IssueSelectorViewModel.RepositoriesState.Empty
        textFormat: Text.PlainText
        text: "No repositories in workspace. Add repositories first."
        color: Theme.onSurfaceVariant
    }
    ColumnLayout {
        visible: content.selector.repositoriesState === IssueSelectorViewModel.RepositoriesState.Ready
        Layout.fillWidth: true
        spacing: 2
        Row {
            spacing: 6
            MaterialIcon { icon: Icons.folder; size: 12; anchors.verticalCenter: parent.verticalCenter }
            Label {
                id: repositoryLabel
                textFormat: Text.PlainText
                text: "Select Repository"
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
        DropDown {
            id: repositoryBox
            objectName: "issueSelector.repository"
            label: repositoryLabel.text
            Layout.fillWidth: true
            model: content.selector.repositoryNames
            currentIndex: repositoryBox.model.indexOf(content.selector.selectedRepository)
            displayText: currentIndex < 0 ? "Select Repository" : currentText
            onActivated: (index) => content.selector.chooseRepository(repositoryBox.model[index])
        }
    }
    OutlinedTextField {
        namePrefix: "issueSelector.searchField"
        inputName: "issueSelector.search"
        visible: content.selector.selectedRepository !== ""
        Layout.fillWidth: true
        leadingIcon: Icons.search
        hint: "Search issues"
        text: content.selector.search
        onEdited: (text) => content.selector.search = text
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        readonly property int state_: content.selector.issuesState

        Label {
            objectName: "issueSelector.hint"
            anchors.centerIn: parent
            visible: parent.state_ === IssueSelectorViewModel.IssuesState.None
            textFormat: Text.PlainText
            text: "Select a repository to see issues"
            color: Theme.onSurfaceVariant
        }
        BusyIndicator {
            objectName: "issueSelector.loading"
            anchors.centerIn: parent
            visible: parent.state_ === IssueSelectorViewModel.IssuesState.Loading
            running: visible
        }
        ColumnLayout {
            anchors.centerIn: parent
            visible: parent.state_ === IssueSelectorViewModel.IssuesState.Error
            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                size: 32
                icon: Icons.error
                color: Theme.error
            }
            SelectableText {
                objectName: "issueSelector.error"
                Layout.alignment: Qt.AlignHCenter
                text: "Error loading issues"
                color: Theme.error
            }
            SelectableText {
                objectName: "issueSelector.errorReason"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 400
                visible: text !== ""
                horizontalAlignment: TextEdit.AlignHCenter
                wrapMode: TextEdit.Wrap
                text: content.selector.errorReason
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            TextButton {
                objectName: "issueSelector.retry"
                Layout.alignment: Qt.AlignHCenter
                text: "Retry"
                onClicked: content.selector.retry()
            }
        }
        SignInNotice {
            anchors.centerIn: parent
            z: 1
            width: Math.min(parent.width - 32, 400)
            namePrefix: "issueSelector"
            notice: content.selector.signInNotice
        }
        Label {
            objectName: "issueSelector.empty"
            anchors.centerIn: parent
            visible: parent.state_ === IssueSelectorViewModel.IssuesState.Empty
            textFormat: Text.PlainText
            text: content.selector.emptyText
            color: Theme.onSurfaceVariant
        }
        ListView {
            objectName: "issueSelector.list"
            anchors.fill: parent
            visible: parent.state_ === IssueSelectorViewModel.IssuesState.List
            clip: true
            model: content.selector.issues
            delegate: ItemDelegate {
                id: issueRow
                required property int index
                required property string title
                required property string numberText
                required property string chipText
                required property string chipKind
                required property bool alreadySelected
                objectName: "issueSelector.issue" + issueRow.numberText
                width: ListView.view.width
                enabled: !issueRow.alreadySelected
                onClicked: content.picked(issueRow.index)
                background: RowBackground { control: issueRow }
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.role: Accessible.ListItem
                Accessible.name: issueRow.title
                Accessible.description: issueRow.chipKind !== "" ? issueRow.numberText + ", " + issueRow.chipText : issueRow.numberText
                Accessible.onPressAction: if (issueRow.enabled) issueRow.clicked()
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon {
                        size: 20
                        icon: Icons.radioButtonUnchecked
                        color: issueRow.alreadySelected ? Theme.onSurfaceVariant : Theme.primary
                        opacity: issueRow.alreadySelected ? 0.5 : 1
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: issueRow.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: issueRow.alreadySelected ? Theme.onSurfaceVariant : Theme.onSurface
                        }
                        RowLayout {
                            spacing: 8
                            Label {
                                textFormat: Text.PlainText
                                text: issueRow.numberText
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                            Rectangle {
                                visible: issueRow.chipKind !== ""
                                radius: 4
                                implicitWidth: chip.implicitWidth + 12
                                implicitHeight: chip.implicitHeight + 4
                                color: issueRow.chipKind === "points" ? Theme.primaryContainer
                                                                      : Theme.surfaceContainerHighest
                                Label {
                                    id: chip
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: issueRow.chipText
                                    font.pixelSize: 11
                                    color: issueRow.chipKind === "points" ? Theme.onPrimaryContainer
                                                                          : Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
