// One workstream: its icon and label, "Add Repo", and a chip per mapped repository.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card
    required property int index
    required property var modelData
    readonly property var section: modelData
    signal addRepo()
    signal removeRepo(string id)

    objectName: "capacity.section" + index

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8
        RowLayout {
            MaterialIcon { size: 22; iconName: card.section.icon; color: card.section.color }
            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: card.section.label; font.pixelSize: 16; color: Theme.onSurface }
            TextButton { objectName: card.objectName + ".add"; glyph: Icons.add; text: "Add Repo"; onClicked: card.addRepo() }
        }
        Label {
            objectName: card.objectName + ".empty"
            visible: card.section.repos.length === 0
            textFormat: Text.PlainText
            text: card.section.emptyText
            color: Theme.onSurfaceVariant
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: card.section.repos
                delegate: InputChip {
                    required property var modelData
                    required property int index
                    objectName: card.objectName + ".chip" + index
                    text: modelData.fullName
                    onRemoved: card.removeRepo(modelData.id)
                }
            }
        }
    }
}
