// One milestone: the header with ring, chips, dates, counters and capacity, its slippage risks,
// parse warnings, contributors, and the Must and Stretch issues; push, edit and open-in-GitHub
// in the app bar.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property MilestoneDetailViewModel viewModel
    readonly property int state: viewModel.state
    readonly property bool shown: state === MilestoneDetailViewModel.Data

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: "milestoneDetail"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.shown ? screen.viewModel.title : ""
    background: Rectangle { color: Theme.surface }
    header: ToolBar {
        height: 64
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            IconButton {
                objectName: "milestoneDetail.back"
                text: Icons.arrowBack
                tip: "Back"
                onClicked: screen.viewModel.back()
            }
            Label {
                objectName: "milestoneDetail.title"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: screen.shown ? screen.viewModel.title : ""
                font.pixelSize: 22
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Repeater {
                model: screen.shown ? [
                    { key: "push", icon: Icons.upload, tip: "Push to Productboard" },
                    { key: "edit", icon: Icons.edit, tip: "Edit milestone" },
                    { key: "openInGitHub", icon: Icons.openInNew, tip: "Open in GitHub" }
                ] : []
                delegate: IconButton {
                    id: action
                    required property var modelData
                    objectName: "milestoneDetail." + modelData.key
                    enabled: modelData.key !== "openInGitHub" || screen.viewModel.canOpenInGitHub
                    text: modelData.icon
                    tip: modelData.tip
                    onClicked: {
                        if (action.modelData.key === "push") screen.viewModel.pushToProductboard(screen.Window.window)
                        else if (action.modelData.key === "edit") screen.viewModel.editMilestone(screen.Window.window)
                        else screen.viewModel.openInGitHub()
                    }
                }
            }
        }
    }

    BusyIndicator {
        objectName: "milestoneDetail.loading"
        anchors.centerIn: parent
        visible: screen.state === MilestoneDetailViewModel.Loading
        running: visible
    }
    SelectableText {
        objectName: "milestoneDetail.error"
        anchors.centerIn: parent
        visible: screen.state === MilestoneDetailViewModel.Error
        text: screen.viewModel.errorText
    }
    Label {
        objectName: "milestoneDetail.notFound"
        anchors.centerIn: parent
        visible: screen.state === MilestoneDetailViewModel.NotFound
        text: "Milestone not found"
        color: Theme.onSurface
    }

    Flickable {
        id: flick
        objectName: "milestoneDetail.body"
        anchors.fill: parent
        visible: screen.shown
        clip: true
        contentWidth: width
        // Always scrollable, also when the content is shorter than the page.
        contentHeight: Math.max(column.implicitHeight + 48, height + 1)
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            // Header card
            Card {
                objectName: "milestoneDetail.header"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 16
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        MilestoneProgressRing {
                            namePrefix: "milestoneDetail.ring"
                            Layout.alignment: Qt.AlignTop
                            size: 80
                            strokeWidth: 8
                            progress: screen.viewModel.progress
                            label: screen.viewModel.progressLabel
                            ringColor: Theme.tone.of(screen.viewModel.ringColor)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 6
                            Flow {
                                Layout.fillWidth: true
                                spacing: 8
                                Repeater {
                                    model: screen.viewModel.chips
                                    delegate: Rectangle {
                                        id: chip
                                        required property string label
                                        required property string icon
                                        required property string tooltip
                                        required property int index
                                        // The row's palette: a role an Item's own `palette` would hide.
                                        required property var model
                                        // The palette's shade at a tone that reads on the chip (on the header card).
                                        readonly property color fg: Theme.textOn(Theme.tone.of(screen.viewModel.chipForeground(model.palette)), color,
                                                                                 Theme.surfaceContainerLow)
                                        objectName: "milestoneDetail.chip." + index
                                        radius: 12
                                        color: Theme.tone.of(screen.viewModel.chipBackground(model.palette))
                                        implicitWidth: chipRow.implicitWidth + 16
                                        implicitHeight: chipRow.implicitHeight + 6
                                        Row {
                                            id: chipRow
                                            anchors.centerIn: parent
                                            spacing: 4
                                            MaterialIcon { iconName: chip.icon; size: 14; color: chip.fg }
                                            Label {
                                                objectName: "milestoneDetail.chip." + chip.index + ".text"
                                                textFormat: Text.PlainText
                                                text: chip.label
                                                font.pixelSize: 12; font.weight: Font.Medium
                                                color: chip.fg
                                            }
                                        }
                                        HoverHandler { id: chipHover }
                                        PlainToolTip { visible: chipHover.hovered && chip.tooltip !== ""; text: chip.tooltip }
                                    }
                                }
                            }
                            RowLayout {
                                objectName: "milestoneDetail.refinement"
                                visible: screen.viewModel.refinement
                                Layout.fillWidth: true
                                spacing: 6
                                MaterialIcon { icon: Icons.schedule; size: 16 }
                                Label {
                                    Layout.fillWidth: true
                                    text: "Refinement phase"
                                    font.pixelSize: 12; font.italic: true
                                    color: Theme.onSurfaceVariant
                                    elide: Text.ElideRight
                                }
                            }
                            Repeater {
                                model: screen.viewModel.dateRows
                                delegate: RowLayout {
                                    id: dateRow
                                    required property string key
                                    required property string icon
                                    required property string text
                                    required property string days
                                    required property string color
                                    readonly property color tint: Theme.tone.of(color)
                                    objectName: "milestoneDetail.date." + key
                                    Layout.fillWidth: true
                                    spacing: 6
                                    MaterialIcon { iconName: dateRow.icon; size: 16; color: dateRow.tint }
                                    Label {
                                        objectName: "milestoneDetail.date." + dateRow.key + ".text"
                                        textFormat: Text.PlainText
                                        text: dateRow.text
                                        font.pixelSize: 12
                                        color: dateRow.tint
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        objectName: "milestoneDetail.date." + dateRow.key + ".days"
                                        visible: text !== ""
                                        textFormat: Text.PlainText
                                        text: dateRow.days
                                        font.pixelSize: 11; font.weight: Font.Medium
                                        color: dateRow.tint
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                            }
                            RowLayout {
                                id: predicted
                                objectName: "milestoneDetail.predicted"
                                readonly property color tint: Theme.tone.of(screen.viewModel.predictedColor)
                                visible: screen.viewModel.showPredicted
                                Layout.fillWidth: true
                                spacing: 6
                                MaterialIcon { icon: Icons.trendingUp; size: 16; color: predicted.tint }
                                Label {
                                    objectName: "milestoneDetail.predicted.text"
                                    textFormat: Text.PlainText
                                    text: screen.viewModel.predictedText
                                    font.pixelSize: 12; font.weight: Font.Medium
                                    color: predicted.tint
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    radius: 4
                                    color: screen.alpha(predicted.tint, 0.15)
                                    implicitWidth: badgeText.implicitWidth + 8
                                    implicitHeight: badgeText.implicitHeight + 2
                                    Label {
                                        id: badgeText
                                        objectName: "milestoneDetail.predicted.badge"
                                        anchors.centerIn: parent
                                        textFormat: Text.PlainText
                                        text: screen.viewModel.predictedBadge
                                        font.pixelSize: 11; font.weight: Font.DemiBold
                                        color: predicted.tint
                                    }
                                }
                                Item { Layout.fillWidth: true }
                            }
                            RowLayout {
                                objectName: "milestoneDetail.owner"
                                visible: screen.viewModel.ownerText !== ""
                                spacing: 6
                                MaterialIcon { icon: Icons.person; size: 16 }
                                Label {
                                    textFormat: Text.PlainText
                                    text: screen.viewModel.ownerText
                                    font.pixelSize: 12
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater {
                            model: screen.viewModel.counters
                            delegate: ColumnLayout {
                                id: counter
                                required property string label
                                required property string value
                                required property bool highlighted
                                objectName: "milestoneDetail.counter." + label
                                // Columns of one width whatever their texts: the counters spread evenly.
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                spacing: 2
                                Label {
                                    objectName: "milestoneDetail.counter." + counter.label + ".value"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    textFormat: Text.PlainText
                                    text: counter.value
                                    font.pixelSize: 16; font.weight: Font.Bold
                                    color: counter.highlighted ? Theme.textOn(Theme.caution, Theme.surfaceContainerLow) : Theme.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    textFormat: Text.PlainText
                                    text: counter.label
                                    font.pixelSize: 11
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                    // Made only while there is a capacity to show: a milestone without a due date has none.
                    // A new capacity gets a new indicator, so none is ever left without one.
                    Repeater {
                        model: screen.viewModel.capacity !== null ? [screen.viewModel.capacity] : []
                        MilestoneCapacityIndicator {
                            required property MilestoneCapacityViewModel modelData
                            Layout.fillWidth: true
                            visible: form !== MilestoneCapacityViewModel.Nothing
                            namePrefix: "milestoneDetail.capacity"
                            viewModel: modelData
                        }
                    }
                }
            }

            SlippageRiskList {
                Layout.fillWidth: true
                visible: viewModel.shown
                viewModel: screen.viewModel.riskList
            }

            ParseWarningsCard {
                Layout.fillWidth: true
                visible: screen.viewModel.showWarnings
                viewModel: screen.viewModel
            }

            MilestoneContributorsCard {
                Layout.fillWidth: true
                viewModel: screen.viewModel.contributors
            }

            // Must
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Label { text: "Must Have"; font.pixelSize: 16; font.weight: Font.Bold; color: Theme.onSurface }
                Label {
                    objectName: "milestoneDetail.mustCount"
                    textFormat: Text.PlainText
                    text: screen.viewModel.mustCount
                    font.pixelSize: 14
                    color: Theme.onSurfaceVariant
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "milestoneDetail.mustPoints"
                    visible: text !== ""
                    textFormat: Text.PlainText
                    text: screen.viewModel.mustPointsText
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
            Card {
                objectName: "milestoneDetail.noMust"
                Layout.fillWidth: true
                visible: screen.viewModel.mustIssues.count === 0
                Label {
                    text: "No must-have issues defined"
                    font.pixelSize: 14
                    color: Theme.onSurfaceVariant
                }
            }
            Repeater {
                model: screen.viewModel.mustIssues
                delegate: IssueReferenceTile {
                    required property int index
                    Layout.fillWidth: true
                    namePrefix: "milestoneDetail.must." + index
                    onOpen: (url) => screen.viewModel.openIssue(url)
                }
            }

            // Stretch
            RowLayout {
                visible: screen.viewModel.showStretch
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Label { text: "Stretch"; font.pixelSize: 16; font.weight: Font.Bold; color: Theme.onSurface }
                Label {
                    objectName: "milestoneDetail.stretchCount"
                    textFormat: Text.PlainText
                    text: screen.viewModel.stretchCount
                    font.pixelSize: 14
                    color: Theme.onSurfaceVariant
                }
            }
            Repeater {
                model: screen.viewModel.stretchIssues
                delegate: IssueReferenceTile {
                    required property int index
                    Layout.fillWidth: true
                    namePrefix: "milestoneDetail.stretch." + index
                    onOpen: (url) => screen.viewModel.openIssue(url)
                }
            }
            Item { implicitHeight: 32 }
        }
    }
}
