// One health dimension: icon, name and description, its gauge (or "Pending", or a spinner while
// loading), and, expanded, the evidence behind the score.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card
    // The dimension's map; the card itself stays while new scores arrive, so it keeps its unfolding.
    property var modelData
    required property int index
    property bool expanded: false
    readonly property bool expandable: modelData.hasScore && modelData.evidence.length > 0

    objectName: "repository.dimension" + index
    padding: 0

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
        ItemDelegate {
            id: tileRow
            objectName: card.objectName + ".tile"
            background: RowBackground { control: tileRow }
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Layout.fillWidth: true
            onClicked: card.expanded = !card.expanded
            Accessible.role: Accessible.Button
            // Qt's interface would give the control its type's role.
            AccessibleRole.role: Accessible.Button
            Accessible.name: card.modelData.name
            Accessible.description: card.modelData.description
            Accessible.onPressAction: tileRow.clicked()
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    width: 40; height: 40; radius: 8
                    color: Theme.surfaceContainerHighest
                    MaterialIcon { anchors.centerIn: parent; size: 24; iconName: card.modelData.icon; color: Theme.onSurfaceVariant }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.modelData.name
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.modelData.description
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                }
                BusyIndicator { visible: card.modelData.loading; running: visible; implicitWidth: 24; implicitHeight: 24 }
                Label {
                    objectName: card.objectName + ".pending"
                    visible: !card.modelData.loading && !card.modelData.hasScore
                    text: "Pending"
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                    background: Rectangle { radius: 8; color: Theme.surfaceContainerHighest }
                }
                HealthIndicator {
                    objectName: card.objectName + ".gauge"
                    visible: card.modelData.hasScore
                    size: 40
                    score: card.modelData.score
                    showLabel: false
                    label: card.modelData.name
                }
            }
        }
        ColumnLayout {
            visible: card.expanded && card.expandable
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            spacing: 0
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
            Label { Layout.topMargin: 8; Layout.bottomMargin: 8; text: "Evidence"; font.pixelSize: 12; font.weight: Font.DemiBold; color: Theme.onSurface }
            Repeater {
                model: card.modelData.evidence
                // Pieces go on to the next line when the row is too narrow, and a long one wraps.
                delegate: Flow {
                    id: evidenceRow
                    required property var modelData
                    required property int index
                    objectName: card.objectName + ".evidence" + index
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    spacing: 0
                    MaterialIcon {
                        size: 16
                        icon: modelData.impact === "positive" ? Icons.checkCircle
                                                              : (modelData.impact === "negative" ? Icons.warning : Icons.removeCircleOutline)
                        color: modelData.impact === "positive" ? Theme.positive : (modelData.impact === "negative" ? Theme.error : Theme.outline)
                    }
                    // Each piece as wide as its text on one line, at most the row: measured apart
                    // from the piece, whose own natural width follows the width it is given.
                    TextMetrics { id: labelWidth; font: label.font; text: label.text }
                    TextMetrics { id: valueWidth; font: value.font; text: value.text }
                    TextMetrics { id: detailWidth; font: detail.font; text: detail.text }
                    Label {
                        id: label
                        leftPadding: 8
                        width: Math.min(Math.ceil(labelWidth.advanceWidth) + leftPadding + 1, evidenceRow.width)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: modelData.label
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                    SelectableText {
                        id: value
                        objectName: card.objectName + ".evidence" + index + ".value"
                        width: Math.min(Math.ceil(valueWidth.advanceWidth) + 1, evidenceRow.width)
                        wrapMode: TextEdit.Wrap
                        text: modelData.value
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Label {
                        id: detail
                        objectName: card.objectName + ".evidence" + index + ".detail"
                        visible: modelData.detail !== ""
                        leftPadding: 8
                        width: Math.min(Math.ceil(detailWidth.advanceWidth) + leftPadding + 1, evidenceRow.width)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: modelData.detail
                        font.pixelSize: 12; font.italic: true
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
