// One health dimension: icon, name and description, its gauge (or "Pending", or a spinner while
// loading), and, expanded, the evidence behind the score.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card
    // A row of the dimensions; the card itself stays while new scores arrive, so it keeps its unfolding.
    required property int index
    required property string name
    required property string description
    required property string icon
    required property bool loading
    required property bool hasScore
    required property real score
    required property HealthEvidenceListModel evidence
    property bool expanded: false
    readonly property bool expandable: hasScore && evidence.count > 0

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
            Accessible.name: card.name
            Accessible.description: card.description
            Accessible.onPressAction: tileRow.clicked()
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    width: 40; height: 40; radius: 8
                    color: Theme.surfaceContainerHighest
                    MaterialIcon { anchors.centerIn: parent; size: 24; iconName: card.icon; color: Theme.onSurfaceVariant }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.name
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.description
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                }
                BusyIndicator { visible: card.loading; running: visible; implicitWidth: 24; implicitHeight: 24 }
                Label {
                    objectName: card.objectName + ".pending"
                    visible: !card.loading && !card.hasScore
                    text: "Pending"
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                    background: Rectangle { radius: 8; color: Theme.surfaceContainerHighest }
                }
                HealthIndicator {
                    objectName: card.objectName + ".gauge"
                    visible: card.hasScore
                    size: 40
                    score: card.score
                    showLabel: false
                    label: card.name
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
                model: card.evidence
                // Pieces go on to the next line when the row is too narrow, and a long one wraps.
                delegate: Flow {
                    id: evidenceRow
                    required property int index
                    required property string label
                    required property string value
                    required property string detail
                    required property string impact
                    objectName: card.objectName + ".evidence" + index
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    spacing: 0
                    MaterialIcon {
                        size: 16
                        icon: evidenceRow.impact === "positive" ? Icons.checkCircle
                                                              : (evidenceRow.impact === "negative" ? Icons.warning : Icons.removeCircleOutline)
                        color: evidenceRow.impact === "positive" ? Theme.positive : (evidenceRow.impact === "negative" ? Theme.error : Theme.outline)
                    }
                    // Each piece as wide as its text on one line, at most the row: measured apart
                    // from the piece, whose own natural width follows the width it is given.
                    TextMetrics { id: labelWidth; font: labelText.font; text: labelText.text }
                    TextMetrics { id: valueWidth; font: valueText.font; text: valueText.text }
                    TextMetrics { id: detailWidth; font: detailText.font; text: detailText.text }
                    Label {
                        id: labelText
                        leftPadding: 8
                        width: Math.min(Math.ceil(labelWidth.advanceWidth) + leftPadding + 1, evidenceRow.width)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: evidenceRow.label
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                    SelectableText {
                        id: valueText
                        objectName: card.objectName + ".evidence" + evidenceRow.index + ".value"
                        width: Math.min(Math.ceil(valueWidth.advanceWidth) + 1, evidenceRow.width)
                        wrapMode: TextEdit.Wrap
                        text: evidenceRow.value
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Label {
                        id: detailText
                        objectName: card.objectName + ".evidence" + evidenceRow.index + ".detail"
                        visible: evidenceRow.detail !== ""
                        leftPadding: 8
                        width: Math.min(Math.ceil(detailWidth.advanceWidth) + leftPadding + 1, evidenceRow.width)
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: evidenceRow.detail
                        font.pixelSize: 12; font.italic: true
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
