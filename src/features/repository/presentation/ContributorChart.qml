// The ownership card: the stacked bar of the five largest contributors and the rest, a row per
// contributor and the bus factor badge.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card
    required property ContributorChartModel model
    readonly property color verdictColour: Theme.tone.of(card.model.busFactorColour)

    objectName: "contributors"

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            visible: card.model.state !== ContributorChartModel.Data || !card.model.empty
            MaterialIcon {
                size: 20
                icon: card.model.state === ContributorChartModel.Error ? Icons.errorOutline : Icons.peopleOutline
                color: card.model.state === ContributorChartModel.Error
                       ? Theme.error
                       : (card.model.state === ContributorChartModel.Loading ? Theme.outline : Theme.primary)
            }
            Label {
                objectName: "contributors.heading"
                textFormat: Text.PlainText
                text: card.model.state === ContributorChartModel.Error ? "Failed to load contributor data" : "Ownership"
                font.pixelSize: 14
                font.weight: card.model.state === ContributorChartModel.Error ? Font.Normal : Font.Bold
                color: Theme.onSurface
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                id: badge
                objectName: "contributors.busFactor"
                visible: card.model.state === ContributorChartModel.Data
                implicitWidth: badgeRow.implicitWidth + 16
                implicitHeight: badgeRow.implicitHeight + 8
                radius: 4
                color: Qt.rgba(card.verdictColour.r, card.verdictColour.g, card.verdictColour.b, 0.15)
                border.color: Qt.rgba(card.verdictColour.r, card.verdictColour.g, card.verdictColour.b, 0.3)
                HoverHandler { id: badgeHover }
                PlainToolTip { visible: badgeHover.hovered; text: card.model.busFactorTooltip }
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon { size: 14; iconName: card.model.busFactorIcon; color: card.verdictColour }
                    Label {
                        objectName: "contributors.busFactor.text"
                        textFormat: Text.PlainText
                        text: card.model.busFactorText
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        color: Theme.textOn(card.verdictColour, badge.color, Theme.surfaceContainerLow)
                    }
                }
            }
        }
        RowLayout {
            visible: card.model.state === ContributorChartModel.Data && card.model.empty
            spacing: 8
            MaterialIcon { size: 20; icon: Icons.peopleOutline; color: Theme.outline }
            Label { objectName: "contributors.empty"; text: "No contributor data available"; color: Theme.onSurfaceVariant }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            Layout.bottomMargin: 24
            visible: card.model.state === ContributorChartModel.Loading
            running: visible
        }
        StackedBar {
            id: bar
            objectName: "contributors.bar"
            visible: card.model.state === ContributorChartModel.Data && !card.model.empty
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            Layout.preferredHeight: 24
            weights: card.model.weights
            colors: card.model.colors
            trackColor: Theme.surfaceContainerHighest
            HoverHandler { id: barHover }
            PlainToolTip {
                readonly property int segment: bar.segmentAt(barHover.point.position.x)
                visible: barHover.hovered && segment >= 0
                text: segment >= 0 && segment < card.model.tooltips.length ? card.model.tooltips[segment] : ""
            }
        }
        Repeater {
            // Empty unless the state is Data.
            model: card.model.rows
            delegate: RowLayout {
                id: contributor
                required property int index
                required property string name
                required property string contributions
                required property string percentage
                required property color color
                objectName: "contributors.row" + index
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 8
                Rectangle { width: 12; height: 12; radius: 2; color: contributor.color }
                Label {
                    objectName: "contributors.row" + contributor.index + ".name"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: contributor.name
                    font.pixelSize: 12
                    color: Theme.onSurface
                }
                Label { textFormat: Text.PlainText; text: contributor.contributions; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                Label {
                    Layout.preferredWidth: 48
                    horizontalAlignment: Text.AlignRight
                    textFormat: Text.PlainText
                    text: contributor.percentage
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
            }
        }
    }
}
