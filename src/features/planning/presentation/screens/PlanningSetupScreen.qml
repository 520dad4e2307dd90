// Planning set-up: the current configuration, the planning repository (an existing one or a new
// one) and the optional GitHub Project, and the actions that store them.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property PlanningSetupViewModel viewModel
    readonly property bool saving: screen.viewModel.saving

    objectName: "planningSetup"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }

    // The keyboard's and mouse's back, as the leading button.
    function goBack() { screen.viewModel.close() }

    header: ToolBar {
        height: 64
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            IconButton {
                objectName: "planningSetup.close"
                font.pixelSize: 24
                text: Icons.close
                tip: "Close"
                onClicked: screen.viewModel.close()
            }
            Label {
                objectName: "planningSetup.title"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: screen.viewModel.title
                font.pixelSize: 22
                color: Theme.onSurface
            }
        }
    }

    component SectionHeader: RowLayout {
        id: sectionHeader
        property string icon
        property string title
        property string subtitle
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 12
        MaterialIcon { size: 24; icon: sectionHeader.icon; color: Theme.primary }
        ColumnLayout {
            spacing: 2
            Label { textFormat: Text.PlainText; text: sectionHeader.title; font.pixelSize: 16; font.weight: Font.Medium; color: Theme.onSurface }
            Label { textFormat: Text.PlainText; text: sectionHeader.subtitle; font.pixelSize: 12; color: Theme.onSurfaceVariant }
        }
    }

    component OptionCard: AbstractButton {
        id: option
        property string glyph
        property bool chosen
        Layout.fillWidth: true
        implicitHeight: 80
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        // One of two choices: a radio button, checked while chosen.
        Accessible.role: Accessible.RadioButton
        // Qt's interface would give the control its type's role.
        AccessibleRole.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: chosen
        Accessible.onPressAction: option.clicked()
        FocusRing { shown: option.visualFocus; cornerRadius: Theme.cardRadius }
        background: Card {
            padding: 0
            border.width: option.chosen ? 2 : 1
            border.color: option.chosen ? Theme.primary : Theme.cardBorder
        }
        contentItem: Column {
            spacing: 4
            topPadding: 14
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 24; icon: option.glyph
                color: option.chosen ? Theme.primary : Theme.onSurfaceVariant
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: option.text; font.pixelSize: 14; font.weight: Font.Medium
                color: option.chosen ? Theme.primary : Theme.onSurface
            }
        }
    }

    // A card whose parts stack in a column.
    component ColumnCard: Card {
        default property alias items: inner.data
        Layout.fillWidth: true
        content: ColumnLayout { id: inner; anchors.fill: parent; spacing: 8 }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        clip: true

        // A column of a readable width, in the middle of a wide window.
        ColumnLayout {
            id: body
            width: Math.min(screen.width - 32, 840)
            x: (screen.width - width) / 2
            y: 16
            spacing: 16

            ColumnCard {
                objectName: "planningSetup.currentConfig"
                visible: screen.viewModel.currentRepoName !== ""
                RowLayout {
                    MaterialIcon { size: 20; icon: Icons.checkCircle; color: Theme.primary }
                    Label { text: "Current Configuration"; font.pixelSize: 16; font.weight: Font.Medium; color: Theme.onSurface }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.preferredWidth: 80; text: "Repository"; color: Theme.onSurfaceVariant }
                    Label {
                        objectName: "planningSetup.currentRepo"
                        Layout.fillWidth: true
                        // A name from outside has any length: one line, cut at its end.
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: screen.viewModel.currentRepoName
                        color: Theme.onSurface
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.preferredWidth: 80; text: "Project"; color: Theme.onSurfaceVariant }
                    Label {
                        objectName: "planningSetup.currentProject"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        readonly property string title: screen.viewModel.currentProjectTitle
                        textFormat: Text.PlainText
                        text: title !== "" ? title : "Not configured"
                        font.italic: title === ""
                        color: Theme.onSurface
                    }
                }
            }

            ErrorBox {
                objectName: "planningSetup.error"
                Layout.fillWidth: true
                textName: "planningSetup.errorText"
                detailsName: "planningSetup.errorDetails"
                text: screen.viewModel.errorText
                details: screen.viewModel.errorDetails
            }

            SignInNotice {
                Layout.fillWidth: true
                namePrefix: "planningSetup"
                notice: screen.viewModel.signInNotice
            }

            SectionHeader { icon: Icons.folder; title: "Planning Repository"; subtitle: "Where milestones are stored" }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                OptionCard {
                    objectName: "planningSetup.useExisting"
                    glyph: Icons.folderOpen; text: "Use Existing"
                    chosen: !screen.viewModel.createNew
                    onClicked: screen.viewModel.createNew = false
                }
                OptionCard {
                    objectName: "planningSetup.createNew"
                    glyph: Icons.add; text: "Create New"
                    chosen: screen.viewModel.createNew
                    onClicked: screen.viewModel.createNew = true
                }
            }

            OutlinedTextField {
                objectName: "planningSetup.repoNameField"
                namePrefix: "planningSetup.repoName"
                inputName: "planningSetup.repoName"
                visible: screen.viewModel.createNew
                Layout.fillWidth: true
                label: "Repository name"
                hint: "e.g., planning, roadmap"
                text: screen.viewModel.repoName
                onEdited: (text) => screen.viewModel.repoName = text
            }

            ColumnLayout {
                objectName: "planningSetup.repoSelector"
                visible: !screen.viewModel.createNew
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    OutlinedTextField {
                        namePrefix: "planningSetup.searchField"
                        inputName: "planningSetup.search"
                        Layout.fillWidth: true
                        leadingIcon: Icons.search
                        hint: "Search repositories"
                        text: screen.viewModel.search
                        onEdited: (text) => screen.viewModel.search = text
                    }
                    IconButton {
                        objectName: "planningSetup.refresh"
                        enabled: !screen.viewModel.reposLoading
                        text: Icons.refresh
                        tip: "Refresh"
                        onClicked: screen.viewModel.reloadRepos()
                    }
                }
                BusyIndicator {
                    objectName: "planningSetup.reposLoading"
                    visible: screen.viewModel.reposLoading
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                }
                ListView {
                    objectName: "planningSetup.repos"
                    visible: !screen.viewModel.reposLoading
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(contentHeight, 200)
                    clip: true
                    model: screen.viewModel.repos
                    delegate: ItemDelegate {
                        id: repoRow
                        required property int index
                        required property string fullName
                        required property bool isPrivate
                        required property bool current
                        required property bool selected
                        objectName: "planningSetup.repo." + repoRow.index
                        width: ListView.view.width
                        highlighted: repoRow.selected
                        onClicked: screen.viewModel.selectRepo(repoRow.fullName)
                        background: RowBackground { control: repoRow }
                        focusPolicy: Qt.StrongFocus
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Accessible.role: Accessible.ListItem
                        Accessible.name: repoRow.fullName
                        Accessible.description: repoRow.current ? currentText.text : ""
                        Accessible.selectable: true
                        Accessible.selected: repoRow.selected
                        Accessible.onPressAction: repoRow.clicked()
                        contentItem: RowLayout {
                            spacing: 12
                            MaterialIcon {
                                size: 20
                                icon: repoRow.isPrivate ? Icons.lock : Icons.globe
                                color: Theme.onSurfaceVariant
                            }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: repoRow.fullName
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Rectangle {
                                objectName: "planningSetup.repo." + repoRow.index + ".current"
                                visible: repoRow.current
                                radius: 8
                                color: Theme.primaryContainer
                                implicitWidth: currentText.implicitWidth + 16
                                implicitHeight: currentText.implicitHeight + 6
                                Label {
                                    id: currentText
                                    anchors.centerIn: parent
                                    text: "Current"; font.pixelSize: 11; color: Theme.onPrimaryContainer
                                }
                            }
                            MaterialIcon {
                                objectName: "planningSetup.repo." + repoRow.index + ".check"
                                visible: repoRow.selected
                                size: 20; icon: Icons.check
                                color: Theme.primary
                            }
                        }
                    }
                }
            }

            SectionHeader { icon: Icons.viewList; title: "GitHub Project (Optional)"; subtitle: "For story points and velocity tracking" }

            BusyIndicator {
                objectName: "planningSetup.projectsLoading"
                visible: screen.viewModel.projectsLoading
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            ColumnLayout {
                visible: !screen.viewModel.projectsLoading && screen.viewModel.projectChoices.length > 1
                Layout.fillWidth: true
                Label { id: projectLabel; text: "Select a project"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                DropDown {
                    objectName: "planningSetup.project"
                    label: projectLabel.text
                    Layout.fillWidth: true
                    model: screen.viewModel.projectChoices
                    currentIndex: screen.viewModel.projectIndex
                    onActivated: (index) => screen.viewModel.chooseProject(index)
                }
                Label {
                    text: "The project should have a \"Story Points\" or \"Estimate\" number field"
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            ColumnCard {
                id: noProjects
                objectName: "planningSetup.noProjects"
                visible: !screen.viewModel.projectsLoading && screen.viewModel.projectChoices.length <= 1
                         && !screen.viewModel.signInNotice.shown
                readonly property string problem: screen.viewModel.projectsErrorText
                RowLayout {
                    MaterialIcon {
                        size: 20
                        icon: noProjects.problem !== "" ? Icons.warning : Icons.info
                        color: noProjects.problem !== "" ? Theme.error : Theme.onSurfaceVariant
                    }
                    SelectableText {
                        objectName: "planningSetup.projectsError"
                        Layout.fillWidth: true
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        text: noProjects.problem !== "" ? noProjects.problem : "No GitHub Projects found."
                        color: Theme.onSurface
                    }
                    TextButton {
                        objectName: "planningSetup.retry"
                        text: "Retry"
                        onClicked: screen.viewModel.reloadProjects()
                    }
                }
                Label { text: "Required token scopes:"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                Label { text: "• Classic token: \"read:project\" or \"project\""; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                Label { text: "• Fine-grained token: \"Projects\" permission (Read)"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
            }

            FilledButton {
                objectName: "planningSetup.configure"
                visible: !screen.viewModel.hasPlanningRepo
                Layout.fillWidth: true
                enabled: !screen.saving
                showProgress: screen.saving
                text: "Configure Planning"
                onClicked: screen.viewModel.configure()
            }
            RowLayout {
                visible: screen.viewModel.hasPlanningRepo
                Layout.fillWidth: true
                spacing: 12
                // Two halves of one width.
                OutlinedButton {
                    objectName: "planningSetup.change"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !screen.saving
                    text: "Change Repository"
                    onClicked: screen.viewModel.configure()
                }
                FilledButton {
                    objectName: "planningSetup.updateProject"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !screen.saving
                    showProgress: screen.saving
                    text: "Update Project"
                    onClicked: screen.viewModel.updateProject()
                }
            }

            ColumnCard {
                RowLayout {
                    MaterialIcon { size: 20; icon: Icons.info; color: Theme.primary }
                    Label { text: "How it works"; font.pixelSize: 14; font.weight: Font.Medium; color: Theme.onSurface }
                }
                Label { Layout.fillWidth: true; wrapMode: Text.WordWrap; font.pixelSize: 12; color: Theme.onSurfaceVariant
                        text: "• Planning Repo: Stores milestones as GitHub issues with pm:milestone label" }
                Label { Layout.fillWidth: true; wrapMode: Text.WordWrap; font.pixelSize: 12; color: Theme.onSurfaceVariant
                        text: "• GitHub Project: Provides story point estimates and velocity tracking" }
                Label { Layout.fillWidth: true; wrapMode: Text.WordWrap; font.pixelSize: 12; color: Theme.onSurfaceVariant
                        text: "• Workspace Repos: Where the actual issues live that you add to milestones" }
            }
        }
    }
}
