// One workstream: its icon and label, "Add Repo", and a chip per mapped repository.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card
    required property int index
    required property int workstream
    required property string label
    required property string icon
    required property color iconColor
    required property string emptyText
    required property WorkstreamRepoListModel repos
    signal addRepo()
    signal removeRepo(string id)

    objectName: "capacity.section" + index

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8
        RowLayout {
            MaterialIcon { size: 22; iconName: card.icon; color: card.iconColor }
            Label { Layout.fillWidth: true; textFormat: Text.PlainText; text: card.label; font.pixelSize: 16; color: Theme.onSurface }
            TextButton { objectName: card.objectName + ".add"; glyph: Icons.add; text: "Add Repo"; onClicked: card.addRepo() }
        }
        Label {
            objectName: card.objectName + ".empty"
            visible: card.repos.count === 0
            textFormat: Text.PlainText
            text: card.emptyText
            color: Theme.onSurfaceVariant
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: card.repos
                delegate: InputChip {
                    id: chip
                    required property int index
                    required property string mappingId
                    required property string fullName
                    objectName: card.objectName + ".chip" + chip.index
                    text: chip.fullName
                    onRemoved: card.removeRepo(chip.mappingId)
                }
            }
        }
    }
}
