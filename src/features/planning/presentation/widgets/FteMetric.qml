// One of the capacity indicator's three figures: label, value in FTE-days, and what it is made of.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: metric

    property string label
    property string value
    property string subValue
    property int alignment: Qt.AlignLeft
    property bool highlighted: false

    spacing: 0
    Label {
        Layout.alignment: metric.alignment
        // Filling its column: a figure takes its equal share of the row, aligned within it.
        Layout.fillWidth: true
        horizontalAlignment: metric.alignment
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: metric.label
        font.pixelSize: 11
        color: metric.highlighted ? Theme.error : Theme.textOn(Theme.outline, Theme.surfaceContainerHighest)
    }
    Label {
        objectName: metric.objectName + ".value"
        Layout.alignment: metric.alignment
        // Filling its column: a figure takes its equal share of the row, aligned within it.
        Layout.fillWidth: true
        horizontalAlignment: metric.alignment
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: metric.value
        font.pixelSize: 14
        font.weight: Font.Bold
        color: metric.highlighted ? Theme.error : Theme.onSurface
    }
    Label {
        Layout.alignment: metric.alignment
        // Filling its column: a figure takes its equal share of the row, aligned within it.
        Layout.fillWidth: true
        horizontalAlignment: metric.alignment
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: metric.subValue
        font.pixelSize: 11
        color: Theme.textOn(Theme.outline, Theme.surfaceContainerHighest)
    }
}
