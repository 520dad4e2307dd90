// One chosen issue: its title with its reference under it, then, while the picker is enabled, the
// points field and the remove button.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: tile

    property string namePrefix
    property string title
    property string reference
    property string pointsText
    property bool editable: true

    signal pointsEdited(string text)
    signal removeClicked()

    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: tile.namePrefix + ".title"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                color: Theme.onSurface
            }
            Label {
                objectName: tile.namePrefix + ".reference"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.reference
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
        OutlinedTextField {
            namePrefix: tile.namePrefix + ".pointsField"
            inputName: tile.namePrefix + ".points"
            visible: tile.editable
            // A layout fills its row unless told not to: the field keeps its 60.
            Layout.fillWidth: false
            Layout.preferredWidth: 60
            compact: true
            horizontalAlignment: TextInput.AlignHCenter
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            hint: "pts"
            accessibleName: "Points for " + tile.title
            text: tile.pointsText
            onEdited: (text) => tile.pointsEdited(text)
        }
        IconButton {
            objectName: tile.namePrefix + ".remove"
            visible: tile.editable
            implicitWidth: 36
            implicitHeight: 36
            font.pixelSize: 18
            text: Icons.close
            tip: "Remove " + tile.title
            onClicked: tile.removeClicked()
        }
    }
}
