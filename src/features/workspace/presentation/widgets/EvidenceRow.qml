// One piece of evidence of the health score: label and detail, its value, and its impact.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: row

    property string label
    property string detail
    property string value
    property string impactText
    property color impactForeground
    property color impactBackground

    implicitHeight: layout.implicitHeight + 16

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.label
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                textFormat: Text.PlainText
                text: row.detail
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        SelectableText {
            objectName: row.objectName + ".value"
            Layout.leftMargin: 16
            text: row.value
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        ImpactBadge {
            objectName: row.objectName + ".impact"
            Layout.leftMargin: 8
            text: row.impactText
            foreground: row.impactForeground
            background: row.impactBackground
        }
    }
}
