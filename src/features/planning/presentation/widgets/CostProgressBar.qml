// The cost bar: done and remaining cost side by side against the available capacity (a band while
// the cost fits, and a marker), with its legend. Weights and fractions come from the view model.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: bar

    required property MilestoneCapacityViewModel viewModel
    readonly property color remainingBase: viewModel.barOver ? Theme.error : Theme.caution
    readonly property color remainingColor: Qt.rgba(remainingBase.r, remainingBase.g, remainingBase.b, 0.7)
    readonly property int doneWeight: viewModel.doneWeight
    readonly property int remainingWeight: viewModel.remainingWeight
    readonly property int emptyWeight: viewModel.emptyWeight
    readonly property int totalWeight: Math.max(1, doneWeight + remainingWeight + emptyWeight)

    spacing: 6

    Item {
        objectName: bar.objectName + ".track"
        Layout.fillWidth: true
        implicitHeight: 12

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: Theme.surfaceContainerHighest
        }
        Rectangle {
            visible: !bar.viewModel.barOver
            width: parent.width * bar.viewModel.capacityFraction
            height: parent.height
            radius: 6
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
        }
        Row {
            anchors.fill: parent
            Rectangle {
                objectName: bar.objectName + ".done"
                visible: bar.doneWeight > 0
                width: parent.width * bar.doneWeight / bar.totalWeight
                height: parent.height
                radius: 6
                color: Theme.positive
                // Square on the right where the remaining segment follows.
                Rectangle {
                    visible: bar.remainingWeight > 0
                    anchors.right: parent.right
                    width: Math.min(6, parent.width)
                    height: parent.height
                    color: parent.color
                }
            }
            Rectangle {
                objectName: bar.objectName + ".remaining"
                visible: bar.remainingWeight > 0
                width: parent.width * bar.remainingWeight / bar.totalWeight
                height: parent.height
                radius: 6
                color: bar.remainingColor
                Rectangle {
                    visible: bar.doneWeight > 0
                    anchors.left: parent.left
                    width: Math.min(6, parent.width)
                    height: parent.height
                    color: parent.color
                }
            }
        }
        Rectangle {
            objectName: bar.objectName + ".marker"
            x: Math.max(0, Math.min(parent.width - width, parent.width * bar.viewModel.capacityFraction - 1))
            y: -2
            width: 2
            height: 16
            radius: 1
            color: Theme.primary
        }
    }
    Row {
        spacing: 12
        LegendItem { swatch: Theme.positive; label: "Done" }
        LegendItem { swatch: bar.remainingColor; label: "Remaining" }
        LegendItem { swatch: Theme.primary; label: "Capacity"; line: true }
    }
}
