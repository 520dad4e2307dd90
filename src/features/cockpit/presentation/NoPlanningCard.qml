// The invitation to set up planning, shown while the workspace has no planning repository.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    property string namePrefix: "focus.noPlanning"
    signal tapped()

    objectName: namePrefix
    padding: 20
    implicitHeight: row.implicitHeight + 2 * padding

    TapArea {
        ringRadius: card.radius
        anchors.fill: parent
        anchors.margins: -card.padding
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
        Accessible.name: title.text
        Accessible.description: subtitle.text
    }
    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 16
        MaterialIcon {
            size: 40
            icon: Icons.outlinedFlag
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            // The texts fill the column, so the row has one item that takes the free width.
            Label {
                id: title
                objectName: card.namePrefix + ".title"
                Layout.fillWidth: true
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: "Set Up Cross-Repo Planning"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                id: subtitle
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: "Track milestones across all your repositories"
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
        MaterialIcon {
            size: 24
            icon: Icons.arrowForward
            color: Theme.primary
        }
    }
}
