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
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: card.objectName + ".chip" + index
                    height: 32
                    width: chipRow.implicitWidth + 20
                    radius: 8
                    color: "transparent"
                    border.color: Theme.outline
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Label {
                            objectName: card.objectName + ".chip" + index + ".label"
                            textFormat: Text.PlainText
                            text: modelData.fullName
                            color: Theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        IconButton {
                            objectName: card.objectName + ".chip" + index + ".remove"
                            width: 24; height: 24; padding: 0
                            font.pixelSize: 16; text: Icons.close
                            tip: "Remove " + modelData.fullName
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: card.removeRepo(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
