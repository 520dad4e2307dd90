// The workspace's planning health: a coloured level with its summary; with evidence, a tap unfolds
// one row per item with its value and its effect on the score.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: card

    required property WorkspaceHealthCardViewModel viewModel
    property string namePrefix: "healthCard"

    readonly property bool hasEvidence: viewModel.hasEvidence
    readonly property bool expanded: viewModel.expanded
    readonly property color background: Theme.tone.of(viewModel.background)
    // The level's colour at a tone that reads on the card.
    readonly property color foreground: Theme.textOn(Theme.tone.of(viewModel.foreground), background)

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: namePrefix
    implicitWidth: 400
    // 12 of margin below the card.
    implicitHeight: box.implicitHeight + 12

    Card {
        id: box
        objectName: card.namePrefix + ".box"
        width: parent.width
        implicitHeight: column.implicitHeight
        height: implicitHeight
        padding: 0
        clip: true
        color: card.background

        TapArea {
            ringInside: true
            objectName: card.namePrefix + ".tap"
            anchors.fill: parent
            enabled: card.hasEvidence
            cursorShape: card.hasEvidence ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.viewModel.toggle()
            Accessible.name: card.viewModel.levelText
            Accessible.description: card.viewModel.summary
        }

        Column {
            id: column
            width: parent.width

            RowLayout {
                width: parent.width
                height: implicitHeight + 32
                spacing: 0

                Rectangle {
                    Layout.leftMargin: 16
                    implicitWidth: 48
                    implicitHeight: 48
                    radius: 12
                    color: card.alpha(card.foreground, 0.2)
                    MaterialIcon {
                        objectName: card.namePrefix + ".icon"
                        anchors.centerIn: parent
                        size: 28
                        iconName: card.viewModel.icon
                        color: card.foreground
                    }
                }
                ColumnLayout {
                    Layout.leftMargin: 16
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: card.namePrefix + ".level"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.viewModel.levelText
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: card.foreground
                    }
                    Label {
                        objectName: card.namePrefix + ".summary"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: card.viewModel.summary
                        font.pixelSize: 12
                        color: Theme.textOn(card.alpha(card.foreground, 0.8), card.background)
                        wrapMode: Text.WordWrap
                    }
                }
                MaterialIcon {
                    objectName: card.namePrefix + ".expandIcon"
                    visible: card.hasEvidence
                    Layout.leftMargin: 8
                    Layout.rightMargin: 16
                    size: 24
                    icon: card.expanded ? Icons.expandLess : Icons.expandMore
                    color: card.foreground
                }
                Item {
                    visible: !card.hasEvidence
                    implicitWidth: 16
                }
            }

            Rectangle {
                objectName: card.namePrefix + ".evidence"
                visible: card.expanded
                width: parent.width
                height: visible ? evidenceColumn.implicitHeight : 0
                color: Theme.surface
                Column {
                    id: evidenceColumn
                    width: parent.width
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.outlineVariant
                    }
                    Repeater {
                        model: card.expanded ? card.viewModel.evidence : null
                        EvidenceRow {
                            id: evidenceRow
                            required property int index
                            required label
                            required detail
                            required value
                            required impactText
                            required property real impact
                            objectName: card.namePrefix + ".evidence." + index
                            width: evidenceColumn.width
                            impactForeground: Theme.textOn(Theme.tone.of(card.viewModel.impactForeground(evidenceRow.impact)), impactBackground)
                            impactBackground: Theme.tone.of(card.viewModel.impactBackground(evidenceRow.impact))
                        }
                    }
                }
            }
        }
    }
}
