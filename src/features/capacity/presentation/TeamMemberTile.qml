// One team member: avatar, name, login with FTE, the inactive chip, edit and delete. The buttons
// say whose they are, on hover and to a screen reader.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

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
    background: RowBackground { control: tile }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.description: isActive ? subtitle : subtitle + ", " + inactiveChip.text
    contentItem: Item {
        Rectangle {
            id: avatarCircle
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Theme.primaryContainer
            clip: true
            Label {
                anchors.centerIn: parent
                visible: avatar.status !== Image.Ready
                textFormat: Text.PlainText
                text: tile.initial
                color: Theme.onPrimaryContainer
            }
            // Decoded at the size drawn: a full-size avatar costs far more than the 40-pixel circle shows.
            Image {
                id: avatar
                anchors.fill: parent
                sourceSize.width: width
                sourceSize.height: height
                source: tile.avatarUrl
                visible: status === Image.Ready
            }
        }
        Column {
            anchors.left: avatarCircle.right
            anchors.leftMargin: 16
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            // Names come from outside in either direction: each line starts at the avatar.
            Label {
                objectName: tile.objectName + ".title"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: tile.title
                color: Theme.onSurface
                font.pixelSize: 15
            }
            Label {
                objectName: tile.objectName + ".subtitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: tile.subtitle
                color: Theme.onSurfaceVariant
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Label {
                id: inactiveChip
                objectName: tile.objectName + ".inactive"
                anchors.verticalCenter: parent.verticalCenter
                visible: !tile.isActive
                text: "Inactive"
                padding: 6
                color: Theme.onSurfaceVariant
                background: Rectangle { radius: 8; border.color: Theme.outline; color: "transparent" }
            }
            IconButton {
                objectName: tile.objectName + ".edit"
                font.pixelSize: 20
                text: Icons.edit
                tip: "Edit " + tile.title
                onClicked: tile.edit()
            }
            IconButton {
                objectName: tile.objectName + ".delete"
                font.pixelSize: 20
                text: Icons.trash
                tip: "Delete " + tile.title
                onClicked: tile.remove()
            }
        }
    }
}
