// The activity card: commits, authors and active days of the last 30 days, the day strip and the
// last commit's age.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card
    required property ActivityTimelineModel model

    objectName: "activity"

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        // The header, or in its place the failure: each row shown or hidden whole.
        RowLayout {
            objectName: "activity.header"
            visible: card.model.state !== ActivityTimelineModel.Error
            spacing: 8
            MaterialIcon { size: 20; icon: Icons.timeline; color: card.model.state === ActivityTimelineModel.Loading ? Theme.outline : Theme.primary }
            Label { text: "Activity (Last 30 Days)"; font.pixelSize: 14; font.weight: Font.Bold; color: Theme.onSurface }
        }
        RowLayout {
            objectName: "activity.failure"
            visible: card.model.state === ActivityTimelineModel.Error
            spacing: 8
            MaterialIcon { size: 20; icon: Icons.errorOutline; color: Theme.error }
            Label { objectName: "activity.error"; text: "Failed to load activity data"; color: Theme.onSurface }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            Layout.bottomMargin: 24
            visible: card.model.state === ActivityTimelineModel.Loading
            running: visible
        }

        ColumnLayout {
            visible: card.model.state === ActivityTimelineModel.Data
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 0
            RowLayout {
                spacing: 24
                Repeater {
                    model: [
                        { label: "Commits", icon: Icons.commit, value: card.model.commits, key: "commits" },
                        { label: "Authors", icon: Icons.peopleOutline, value: card.model.authors, key: "authors" },
                        { label: "Active Days", icon: Icons.calendarToday, value: card.model.activeDays, key: "activeDays" }
                    ]
                    delegate: ColumnLayout {
                        id: stat
                        required property var modelData
                        spacing: 2
                        RowLayout {
                            spacing: 4
                            MaterialIcon { size: 14; icon: stat.modelData.icon; color: Theme.onSurfaceVariant }
                            Label { textFormat: Text.PlainText; text: stat.modelData.label; font.pixelSize: 11; color: Theme.onSurfaceVariant }
                        }
                        Label {
                            objectName: "activity." + stat.modelData.key
                            textFormat: Text.PlainText
                            text: stat.modelData.value
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Label { textFormat: Text.PlainText; text: card.model.firstDay; font.pixelSize: 11; color: Theme.onSurfaceVariant }
                Item { Layout.fillWidth: true }
                Label { textFormat: Text.PlainText; text: card.model.lastDay; font.pixelSize: 11; color: Theme.onSurfaceVariant }
            }
            ActivityHeatmap {
                id: heatmap
                objectName: "activity.heatmap"
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.preferredHeight: 24
                opacities: card.model.opacities
                fillColor: Theme.primary
                emptyColor: Theme.surfaceContainerHighest
                HoverHandler { id: hover }
                PlainToolTip {
                    objectName: "activity.cellTip"
                    readonly property int cell: heatmap.cellAt(hover.point.position.x)
                    readonly property real cellWidth: heatmap.width / Math.max(1, heatmap.opacities.length)
                    // Over the cell under the pointer, not the middle of the strip.
                    x: (cell + 0.5) * cellWidth - width / 2
                    visible: hover.hovered && cell >= 0
                    text: cell >= 0 && cell < card.model.tooltips.length ? card.model.tooltips[cell] : ""
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 8
                spacing: 4
                Label { text: "Less"; font.pixelSize: 11; color: Theme.onSurfaceVariant }
                Row {
                    Repeater {
                        model: card.model.legendOpacities
                        delegate: Item {
                            id: step
                            required property real modelData
                            width: 14; height: 12
                            Rectangle { x: 1; width: 12; height: 12; radius: 2; color: Theme.primary; opacity: step.modelData }
                        }
                    }
                }
                Label { text: "More"; font.pixelSize: 11; color: Theme.onSurfaceVariant }
            }
            Label {
                objectName: "activity.lastCommit"
                Layout.topMargin: 12
                visible: text !== ""
                textFormat: Text.PlainText
                text: card.model.lastCommitText
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
    }
}
