// A milestone's remaining Must cost in FTE-days against the team's capacity until its commit date:
// a chip (compact), the full figures with the cost bar, the completed view, or the hint that
// capacity is not configured. The view model says which.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: indicator

    // Kept alive by the indicator as long as it shows it: its maker may replace it first.
    required property MilestoneCapacityViewModel viewModel
    property string namePrefix: "capacity"
    // Whether the pointer is over what holds the indicator: a chip watches hover only then.
    property bool pointerNear: true
    readonly property int form: viewModel.form
    readonly property color statusColor: Theme.tone.of(viewModel.statusColor)
    // The texts' colours at tones that read on their tinted boxes (on a card).
    readonly property color statusInk: Theme.textOn(statusColor, alpha(statusColor, 0.15), Theme.surfaceContainerLow)
    readonly property color completedChipInk: Theme.textOn(Theme.positive, alpha(Theme.positive, 0.15), Theme.surfaceContainerLow)
    readonly property color completedBoxInk: Theme.textOn(Theme.positiveInk, alpha(Theme.positive, 0.1), Theme.surfaceContainerLow)
    readonly property color outlineInk: Theme.textOn(Theme.outline, Theme.surfaceContainerHighest)

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    onViewModelChanged: ViewModelLifetime.keepFor(viewModel, indicator)
    Component.onCompleted: ViewModelLifetime.keepFor(viewModel, indicator)

    objectName: namePrefix
    implicitWidth: host.implicitWidth
    implicitHeight: host.implicitHeight

    ComponentHost {
        id: host
        width: indicator.form === MilestoneCapacityViewModel.Full
               || indicator.form === MilestoneCapacityViewModel.Completed && !indicator.compactForm
               ? indicator.width : implicitWidth
        sourceComponent: {
            switch (indicator.form) {
            case MilestoneCapacityViewModel.Hint: return hint
            case MilestoneCapacityViewModel.Compact: return compact
            case MilestoneCapacityViewModel.Full: return full
            case MilestoneCapacityViewModel.Completed: return indicator.compactForm ? completedChip : completedBox
            }
            return null
        }
    }
    readonly property bool compactForm: viewModel.compact

    Component {
        id: hint
        Rectangle {
            objectName: indicator.namePrefix + ".hint"
            implicitWidth: hintRow.implicitWidth + 16
            implicitHeight: hintRow.implicitHeight + 8
            radius: 8
            color: Theme.surfaceContainerHighest
            Row {
                id: hintRow
                anchors.centerIn: parent
                spacing: 4
                MaterialIcon {
                    size: 14
                    icon: Icons.infoOutline
                    color: indicator.outlineInk
                }
                Label {
                    objectName: indicator.namePrefix + ".hintText"
                    textFormat: Text.PlainText
                    text: "Configure capacity for estimates"
                    font.pixelSize: 11
                    color: indicator.outlineInk
                }
            }
        }
    }

    Component {
        id: compact
        Rectangle {
            objectName: indicator.namePrefix + ".chip"
            implicitWidth: chipRow.implicitWidth + 16
            implicitHeight: chipRow.implicitHeight + 6
            radius: 12
            color: indicator.alpha(indicator.statusColor, 0.15)
            border.color: indicator.alpha(indicator.statusColor, 0.3)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4
                MaterialIcon {
                    size: 12
                    iconName: indicator.viewModel.statusIcon
                    color: indicator.statusInk
                }
                Label {
                    objectName: indicator.namePrefix + ".chipText"
                    textFormat: Text.PlainText
                    text: indicator.viewModel.compactText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: indicator.statusInk
                }
            }
            // Hover is watched only while the pointer is near, and the tool tip is made at the first
            // hover: most chips of a list are never pointed at.
            ComponentHost {
                id: chipHover
                anchors.fill: parent
                active: indicator.pointerNear
                sourceComponent: Item {
                    readonly property bool hovered: hover.hovered
                    HoverHandler { id: hover; onHoveredChanged: if (hovered) chipHoverTip.active = true }
                }
            }
            ComponentHost {
                id: chipHoverTip
                anchors.fill: parent
                active: false
                sourceComponent: Item {
                    PlainToolTip {
                        objectName: indicator.namePrefix + ".tip"
                        visible: chipHover.item?.hovered ?? false
                        text: indicator.viewModel.tooltip
                    }
                }
            }
        }
    }

    Component {
        id: completedChip
        Rectangle {
            objectName: indicator.namePrefix + ".chip"
            implicitWidth: doneRow.implicitWidth + 16
            implicitHeight: doneRow.implicitHeight + 6
            radius: 12
            color: indicator.alpha(Theme.positive, 0.15)
            border.color: indicator.alpha(Theme.positive, 0.3)
            Row {
                id: doneRow
                anchors.centerIn: parent
                spacing: 4
                MaterialIcon {
                    size: 12
                    icon: Icons.checkCircle
                    color: indicator.completedChipInk
                }
                Label {
                    objectName: indicator.namePrefix + ".chipText"
                    textFormat: Text.PlainText
                    text: indicator.viewModel.compactText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: indicator.completedChipInk
                }
            }
            // Hover is watched only while the pointer is near, and the tool tip is made at the first
            // hover: most chips of a list are never pointed at.
            ComponentHost {
                id: doneHover
                anchors.fill: parent
                active: indicator.pointerNear
                sourceComponent: Item {
                    readonly property bool hovered: hover.hovered
                    HoverHandler { id: hover; onHoveredChanged: if (hovered) doneHoverTip.active = true }
                }
            }
            ComponentHost {
                id: doneHoverTip
                anchors.fill: parent
                active: false
                sourceComponent: Item {
                    PlainToolTip {
                        objectName: indicator.namePrefix + ".tip"
                        visible: doneHover.item?.hovered ?? false
                        text: indicator.viewModel.tooltip
                    }
                }
            }
        }
    }

    Component {
        id: completedBox
        Rectangle {
            objectName: indicator.namePrefix + ".completed"
            implicitWidth: boxRow.implicitWidth + 24
            implicitHeight: boxRow.implicitHeight + 24
            radius: 8
            color: indicator.alpha(Theme.positive, 0.1)
            border.color: indicator.alpha(Theme.positive, 0.3)
            RowLayout {
                id: boxRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                MaterialIcon {
                    size: 24
                    icon: Icons.checkCircle
                    color: indicator.completedBoxInk
                }
                // The texts take the box's free width: the icon stays beside them.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Milestone Complete"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: indicator.completedBoxInk
                    }
                    Label {
                        objectName: indicator.namePrefix + ".actualCost"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: indicator.viewModel.completedCostText
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                }
            }
        }
    }

    Component {
        id: full
        Rectangle {
            objectName: indicator.namePrefix + ".full"
            implicitWidth: 360
            implicitHeight: fullColumn.implicitHeight + 24
            radius: 8
            color: indicator.alpha(Theme.surfaceContainerHighest, 0.5)
            ColumnLayout {
                id: fullColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    MaterialIcon {
                        size: 16
                        icon: Icons.workOutline
                        color: Theme.primary
                    }
                    Label {
                        objectName: indicator.namePrefix + ".cost"
                        Layout.fillWidth: true
                        textFormat: Text.StyledText
                        // Our own figures only: the rich text carries no outside data.
                        text: "Estimated Cost: <b>" + indicator.viewModel.costText + " FTE-days</b>"
                              + "<font size=\"1\" color=\"" + indicator.outlineInk + "\"> (" + indicator.viewModel.totalPoints + " pts)</font>"
                        font.pixelSize: 12
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        objectName: indicator.namePrefix + ".status"
                        implicitWidth: statusRow.implicitWidth + 12
                        implicitHeight: statusRow.implicitHeight + 4
                        radius: 8
                        color: indicator.alpha(indicator.statusColor, 0.15)
                        Row {
                            id: statusRow
                            anchors.centerIn: parent
                            spacing: 4
                            MaterialIcon {
                                size: 12
                                iconName: indicator.viewModel.statusIcon
                                color: indicator.statusInk
                            }
                            Label {
                                objectName: indicator.namePrefix + ".statusText"
                                textFormat: Text.PlainText
                                text: indicator.viewModel.statusText
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: indicator.statusInk
                            }
                        }
                    }
                }
                CostProgressBar {
                    objectName: indicator.namePrefix + ".bar"
                    Layout.fillWidth: true
                    viewModel: indicator.viewModel
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    FteMetric {
                        objectName: indicator.namePrefix + ".completedMetric"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Completed"
                        value: indicator.viewModel.completedValue
                        subValue: indicator.viewModel.completedSub
                        alignment: Qt.AlignLeft
                    }
                    FteMetric {
                        objectName: indicator.namePrefix + ".remainingMetric"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Remaining"
                        value: indicator.viewModel.remainingValue
                        subValue: indicator.viewModel.remainingSub
                        alignment: Qt.AlignHCenter
                        highlighted: indicator.viewModel.remainingHighlighted
                    }
                    FteMetric {
                        objectName: indicator.namePrefix + ".availableMetric"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Available"
                        value: indicator.viewModel.availableValue
                        subValue: indicator.viewModel.availableSub
                        alignment: Qt.AlignRight
                    }
                }
                Rectangle {
                    objectName: indicator.namePrefix + ".shortfall"
                    visible: indicator.viewModel.showShortfall
                    Layout.fillWidth: true
                    implicitHeight: shortfallRow.implicitHeight + 12
                    radius: 6
                    color: indicator.alpha(Theme.error, 0.1)
                    RowLayout {
                        id: shortfallRow
                        anchors.fill: parent
                        anchors.margins: 6
                        spacing: 6
                        MaterialIcon {
                            size: 14
                            icon: Icons.warningAmber
                            color: Theme.error
                        }
                        Label {
                            objectName: indicator.namePrefix + ".shortfallText"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: indicator.viewModel.shortfallText
                            font.pixelSize: 12
                            color: Theme.error
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }
}
