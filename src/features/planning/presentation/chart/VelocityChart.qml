// The velocity of the recent iterations: header with the average and the trend, the axis, and
// the painted bars with their labels and tooltips. To a screen reader a chart named by its title,
// whose bars are texts of their figures.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: chart

    required property VelocityChartViewModel viewModel
    readonly property bool empty: chart.viewModel.empty

    objectName: "velocityChart"
    implicitHeight: empty ? chart.viewModel.chartHeight : content.implicitHeight

    Label {
        objectName: "velocityChart.empty"
        visible: chart.empty
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: chart.viewModel.emptyText
        font.pixelSize: 14
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        id: content
        visible: !chart.empty
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 8
            Label {
                objectName: "velocityChart.title"
                textFormat: Text.PlainText
                text: chart.viewModel.title
                font.pixelSize: 14
                font.weight: 600
                color: Theme.onSurface
            }
            Label {
                objectName: "velocityChart.average"
                textFormat: Text.PlainText
                text: chart.viewModel.averageText
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Item { Layout.fillWidth: true }
            Row {
                objectName: "velocityChart.trend"
                visible: chart.viewModel.trend !== 0
                spacing: 4
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 16
                    icon: chart.viewModel.trend > 0 ? Icons.trendingUp : Icons.trendingDown
                    color: chart.viewModel.trendColor
                }
                Label {
                    objectName: "velocityChart.trendText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: chart.viewModel.trendText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.textOn(chart.viewModel.trendColor, Theme.surfaceContainerLow)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: chart.viewModel.chartHeight
            spacing: 8

            Item {
                Layout.preferredWidth: 40
                Layout.fillHeight: true
                Label {
                    objectName: "velocityChart.axisMax"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    textFormat: Text.PlainText
                    text: chart.viewModel.axisMaxText
                    font.pixelSize: 11
                    color: Theme.onSurfaceVariant
                }
                Label {
                    objectName: "velocityChart.axisMid"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: chart.viewModel.axisMidText
                    font.pixelSize: 11
                    color: Theme.onSurfaceVariant
                }
                Label {
                    objectName: "velocityChart.axisZero"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    text: "0"
                    font.pixelSize: 11
                    color: Theme.onSurfaceVariant
                }
            }

            Item {
                id: plotArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property real plotHeight: chart.viewModel.plotHeight
                readonly property int count: chart.viewModel.bars.count
                Accessible.role: Accessible.Chart
                Accessible.name: chart.viewModel.title

                VelocityBars {
                    objectName: "velocityChart.bars"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: plotArea.plotHeight
                    bars: chart.viewModel.bars
                    averageLineHeight: chart.viewModel.averageLineHeight
                    primaryColor: Theme.primary
                    errorColor: Theme.error
                    outlineColor: Theme.outline
                }

                Repeater {
                    model: chart.viewModel.bars
                    delegate: Item {
                        id: bar
                        required property int index
                        // The bar's row: its `height` role is a role an Item's own would hide.
                        required property var model
                        x: plotArea.count > 0 ? index * plotArea.width / plotArea.count : 0
                        width: plotArea.count > 0 ? plotArea.width / plotArea.count : 0
                        height: plotArea.height

                        MouseArea {
                            id: hover
                            objectName: "velocityChart.bar." + bar.index
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: parent.height - plotArea.plotHeight
                            height: Math.max(bar.model.height, 1)
                            // Only the pointer's hover: a click does nothing here.
                            acceptedButtons: Qt.NoButton
                            hoverEnabled: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: bar.model.spoken
                            PlainToolTip { visible: hover.containsMouse; text: bar.model.tooltip }
                        }
                        Label {
                            objectName: "velocityChart.label." + bar.index
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 2
                            anchors.rightMargin: 2
                            anchors.bottom: parent.bottom
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                            text: bar.model.label
                            font.pixelSize: 9
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
