// One team member: avatar, name, login with FTE, the inactive chip, edit and delete.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ItemDelegate {
    id: tile
    required property int index
    required property string title
    required property string subtitle
    required property string initial
    required property string avatarUrl
    required property bool isActive
    signal edit()
    signal remove()

    objectName: "capacity.member" + index
    height: 64
    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: theme.primaryContainer
            clip: true
            Label {
                anchors.centerIn: parent
                visible: avatar.status !== Image.Ready
                textFormat: Text.PlainText
                text: tile.initial
                color: theme.onPrimaryContainer
            }
            Image { id: avatar; anchors.fill: parent; source: tile.avatarUrl; visible: status === Image.Ready }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { objectName: tile.objectName + ".title"; textFormat: Text.PlainText; text: tile.title; color: theme.onSurface; font.pixelSize: 15 }
            Label { objectName: tile.objectName + ".subtitle"; textFormat: Text.PlainText; text: tile.subtitle; color: theme.onSurfaceVariant }
        }
        Label {
            objectName: tile.objectName + ".inactive"
            visible: !tile.isActive
            text: "Inactive"
            padding: 6
            color: theme.onSurfaceVariant
            background: Rectangle { radius: 8; border.color: theme.outline; color: "transparent" }
        }
        ToolButton { objectName: tile.objectName + ".edit"; font.family: "Material Icons"; text: "\ue3c9"; onClicked: tile.edit() }
        ToolButton { objectName: tile.objectName + ".delete"; font.family: "Material Icons"; text: "\ue872"; onClicked: tile.remove() }
    }
}
