// The planning tab: the filter chips, the velocity card and the milestones, or the empty state
// that leads to planning set-up.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property MilestoneListViewModel viewModel
    readonly property int body: screen.viewModel.body

    objectName: "milestoneList"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }
    header: ToolBar {
        height: 64
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: screen.viewModel.title
                font.pixelSize: 22
                color: Theme.onSurface
            }
            Item {
                objectName: "milestoneList.syncing"
                visible: screen.viewModel.isSyncing
                implicitWidth: 52
                implicitHeight: 20
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    padding: 0
                    running: parent.visible
                    Material.accent: Theme.primary
                }
            }
            IconButton {
                objectName: "milestoneList.sync"
                visible: !screen.viewModel.isSyncing
                font.pixelSize: 24
                text: Icons.refresh
                tip: "Sync planning data"
                onClicked: screen.viewModel.sync()
            }
            IconButton {
                objectName: "milestoneList.push"
                visible: screen.viewModel.showPush
                font.pixelSize: 24
                text: Icons.fileUpload
                tip: "Push to Productboard"
                onClicked: screen.viewModel.pushToProductboard(screen.Window.window)
            }
        }
    }

    BusyIndicator {
        objectName: "milestoneList.loading"
        anchors.centerIn: parent
        visible: screen.body === MilestoneListViewModel.Loading
        running: visible
    }

    SelectableText {
        objectName: "milestoneList.error"
        anchors.centerIn: parent
        visible: screen.body === MilestoneListViewModel.Error
        text: screen.viewModel.errorText
    }

    ColumnLayout {
        objectName: "milestoneList.noPlanningRepo"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        visible: screen.body === MilestoneListViewModel.NoPlanningRepo
        spacing: 0
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 80
            icon: Icons.outlinedFlag
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.topMargin: 24
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "No planning repository configured"
            font.pixelSize: 24
            color: Theme.onSurface
        }
        Label {
            Layout.topMargin: 8
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Set up a planning repository to track milestones across your repos"
            font.pixelSize: 16
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            objectName: "milestoneList.setUp"
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            glyph: Icons.settings
            text: "Set Up Planning"
            onClicked: screen.viewModel.goToPlanningSetup()
        }
    }

    // One scrolling list: the chips and the velocity card above the tiles, the empty text below.
    // Its rows change in place, so a new milestone list keeps the scroll position.
    ListView {
        id: list
        objectName: "milestoneList.content"
        anchors.fill: parent
        visible: screen.body === MilestoneListViewModel.List
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        // The keys scroll the page (the window's keyboard navigation), not the current row.
        keyNavigationEnabled: false
        model: screen.viewModel.milestones
        // The header (chips, velocity card) changes height when the velocity arrives or a filter
        // hides it.
        HeaderPlace { view: list }

        ListEnd {
            view: list
            Column {
                width: list.width

                Flickable {
                    x: 16
                    width: parent.width - 32
                    height: chipRow.implicitHeight + 32
                    contentWidth: chipRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: chipRow
                        y: 16
                        spacing: 8
                        Repeater {
                            model: screen.viewModel.chips
                            delegate: MilestoneFilterChip {
                                required property var model
                                required property int index
                                objectName: "milestoneList.chip." + index
                                label: model.label
                                count: model.count
                                selected: model.selected
                                warning: model.warning
                                onTapped: screen.viewModel.selectFilter(model.filter)
                            }
                        }
                    }
                }

                Card {
                    objectName: "milestoneList.velocityCard"
                    visible: screen.viewModel.showVelocity
                    x: 16
                    width: parent.width - 32
                    height: visible ? velocity.implicitHeight + 32 : 0
                    VelocityChart {
                        id: velocity
                        anchors.fill: parent
                        viewModel: screen.viewModel.velocityChart
                    }
                }

                Item { width: 1; height: 8 }
            }
        }

        delegate: Item {
            id: row
            required property MilestoneProgressTileViewModel tile
            required property int index
            width: list.width
            height: tileItem.implicitHeight + 8

            MilestoneProgressTile {
                id: tileItem
                namePrefix: "milestoneList.milestone." + row.index
                x: 16
                width: parent.width - 32
                height: implicitHeight
                viewModel: row.tile
            }
        }

        ListEnd {
            view: list
            footer: true
            Column {
                width: list.width

                Label {
                    objectName: "milestoneList.empty"
                    visible: list.count === 0
                    x: 32
                    width: parent.width - 64
                    topPadding: 32
                    bottomPadding: 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: screen.viewModel.emptyText
                    font.pixelSize: 16
                    color: Theme.onSurfaceVariant
                }
                // The end of the list clears the create button, which floats over the last tile's
                // chevron otherwise.
                Item { width: 1; height: createButton.visible ? createButton.height + 2 * createButton.anchors.margins : 32 }
            }
        }
    }

    FloatingActionButton {
        id: createButton
        objectName: "milestoneList.create"
        visible: screen.viewModel.showCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        glyph: Icons.add
        tip: "Create Milestone"
        onClicked: screen.viewModel.createMilestone(screen.Window.window)
    }
}
