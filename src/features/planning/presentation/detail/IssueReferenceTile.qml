// One Must or Stretch issue of the milestone page: done or open, title, reference, points, the
// blocked marker, and a button that opens the issue (as does a tap on the row).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: tile

    // The tile's row: the issue list's roles.
    required property string title
    required property bool closed
    required property string fullReference
    required property string pointsText
    required property bool blocked
    required property string url
    property string namePrefix: "issueTile"
    signal open(string url)

    objectName: namePrefix
    padding: 12

    RowLayout {
        width: parent.width
        spacing: 12
        MaterialIcon {
            objectName: tile.namePrefix + ".state"
            icon: tile.closed ? Icons.checkCircle : Icons.radioButtonUnchecked
            size: 22
            color: tile.closed ? Theme.positive : Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            SelectableText {
                objectName: tile.namePrefix + ".title"
                Layout.fillWidth: true
                text: tile.title
                wrapMode: TextEdit.Wrap
                font.strikeout: tile.closed
                color: tile.closed ? Theme.onSurfaceVariant : Theme.onSurface
                tappable: true
                onTapped: tile.open(tile.url)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    text: tile.fullReference
                    font.pixelSize: 11
                    color: Theme.primary
                    elide: Text.ElideRight
                }
                Rectangle {
                    visible: tile.pointsText !== ""
                    radius: 8
                    color: Theme.surfaceContainerHighest
                    implicitWidth: pts.implicitWidth + 12
                    implicitHeight: pts.implicitHeight + 2
                    Label {
                        id: pts
                        objectName: tile.namePrefix + ".points"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: tile.pointsText
                        font.pixelSize: 11
                        color: Theme.onSurface
                    }
                }
                Row {
                    objectName: tile.namePrefix + ".blocked"
                    visible: tile.blocked
                    spacing: 2
                    MaterialIcon { icon: Icons.block; size: 14; color: Theme.caution }
                    Label { text: "Bloc"; font.pixelSize: 11; color: Theme.caution }
                }
                Item { Layout.fillWidth: true }
            }
        }
        IconButton {
            objectName: tile.namePrefix + ".open"
            font.pixelSize: 18; text: Icons.openInNew
            tip: "Open on GitHub"
            // The row itself takes the keyboard and opens the same issue.
            focusPolicy: Qt.NoFocus
            onClicked: tile.open(tile.url)
        }
    }
    TapArea {
        // Below the texts, so that the title can be selected; the rest of the row taps.
        z: -1
        ringInside: true
        objectName: tile.namePrefix + ".tap"
        anchors.fill: parent
        anchors.rightMargin: 56
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.open(tile.url)
        Accessible.role: Accessible.Link
        Accessible.name: tile.title
        Accessible.description: tile.fullReference
    }
}
