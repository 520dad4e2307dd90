// The current workspace, the others to switch to, and "Add Workspace" / "Try Demo".
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    required property SettingsViewModel viewModel
    readonly property color demo: viewModel.demoColor

    objectName: "settings.workspaceCard"

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            spacing: 12
            Rectangle {
                objectName: "settings.currentTile"
                width: 40
                height: 40
                radius: 8
                color: card.viewModel.currentIsDemo
                       ? Qt.rgba(card.demo.r, card.demo.g, card.demo.b, 0.1) : Theme.primaryContainer
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: card.viewModel.currentIsDemo ? Icons.science : Icons.folder
                    size: 22
                    color: card.viewModel.currentIsDemo ? card.demo : Theme.onPrimaryContainer
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    text: card.viewModel.currentWorkspaceLabel
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
                RowLayout {
                    spacing: 8
                    Label {
                        objectName: "settings.currentName"
                        Layout.maximumWidth: card.width - 160
                        textFormat: Text.PlainText
                        text: card.viewModel.currentWorkspaceName
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        objectName: "settings.currentDemoBadge"
                        visible: card.viewModel.currentIsDemo
                        radius: 4
                        color: card.demo
                        implicitWidth: badge.implicitWidth + 12
                        implicitHeight: badge.implicitHeight + 4
                        Label {
                            id: badge
                            objectName: "settings.currentDemoBadge.text"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: card.viewModel.demoBadge
                            font.pixelSize: 11
                            font.bold: true
                            // White where it reads on the demo colour, a dark tone where it does not.
                            color: Theme.textOn(Theme.onDemo, card.demo)
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: card.viewModel.workspacesLoading
            running: visible
        }
        SelectableText {
            objectName: "settings.workspacesError"
            Layout.fillWidth: true
            visible: text.length > 0
            wrapMode: TextEdit.Wrap
            text: card.viewModel.workspacesErrorText
            color: Theme.error
        }
        Label {
            objectName: "settings.noWorkspaces"
            visible: card.viewModel.showNoWorkspaces
            textFormat: Text.PlainText
            text: card.viewModel.noWorkspacesText
            color: Theme.onSurfaceVariant
        }
        Label {
            visible: card.viewModel.showWorkspaceList
            textFormat: Text.PlainText
            text: card.viewModel.switchHeading
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        Repeater {
            model: card.viewModel.showWorkspaceList ? card.viewModel.workspaces : null

            delegate: ItemDelegate {
                id: row

                required property int index
                required property string name
                required property bool isDemo
                required property bool isCurrent

                objectName: "settings.workspace" + index
                Layout.fillWidth: true
                implicitHeight: 40
                leftPadding: 4
                rightPadding: 4
                onClicked: card.viewModel.selectWorkspace(index)
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                // The workspace the user works in is the selected one.
                Accessible.role: Accessible.ListItem
                Accessible.name: row.name
                Accessible.description: row.isDemo ? card.viewModel.demoBadge : ""
                Accessible.selectable: true
                Accessible.selected: row.isCurrent
                Accessible.onPressAction: row.clicked()
                FocusRing { shown: row.visualFocus; inside: true; cornerRadius: 8 }
                background: Rectangle {
                    radius: 8
                    color: row.down || row.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon {
                        icon: row.isDemo ? Icons.science : Icons.folder
                        size: 20
                        color: row.isDemo ? card.demo : Theme.onSurfaceVariant
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: row.name
                        font.pixelSize: 14
                        color: Theme.onSurface
                        elide: Text.ElideRight
                        Layout.maximumWidth: card.width - 160
                    }
                    Rectangle {
                        objectName: "settings.workspace" + row.index + ".demoBadge"
                        visible: row.isDemo
                        radius: 4
                        color: Qt.rgba(card.demo.r, card.demo.g, card.demo.b, 0.2)
                        implicitWidth: rowBadge.implicitWidth + 10
                        implicitHeight: rowBadge.implicitHeight + 4
                        Label {
                            id: rowBadge
                            objectName: "settings.workspace" + row.index + ".demoBadge.text"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: card.viewModel.demoBadge
                            font.pixelSize: 10
                            font.bold: true
                            // Orange at a tone that reads on its tint.
                            color: Theme.textOn(card.demo, parent.color, card.color)
                        }
                    }
                    Item { Layout.fillWidth: true }
                    MaterialIcon {
                        objectName: "settings.workspace" + row.index + ".check"
                        visible: row.isCurrent
                        icon: Icons.checkCircle
                        size: 20
                        color: Theme.primary
                    }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            visible: card.viewModel.showActions
            spacing: 8
            OutlinedButton {
                objectName: "settings.addWorkspace"
                glyph: Icons.add
                text: card.viewModel.addWorkspaceLabel
                onClicked: card.viewModel.addWorkspace()
            }
            OutlinedButton {
                objectName: "settings.tryDemo"
                visible: card.viewModel.showTryDemo
                glyph: Icons.science
                tint: card.demo
                text: card.viewModel.tryDemoLabel
                onClicked: card.viewModel.tryDemo()
            }
        }
    }
}
