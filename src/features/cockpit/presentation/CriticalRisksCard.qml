// The most severe risks of the active milestones: how many, the first one's title, and its
// milestone with the explanation. A tap opens that milestone.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    property string countText
    property string riskTitle
    property string detailText
    property string namePrefix: "focus.critical"
    signal tapped()

    objectName: namePrefix
    color: Theme.errorContainer
    implicitHeight: column.implicitHeight + 2 * padding

    TapArea {
        ringRadius: card.radius
        objectName: card.namePrefix + ".tap"
        anchors.fill: parent
        anchors.margins: -card.padding
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
        Accessible.name: card.countText
        Accessible.description: card.riskTitle
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 8
                color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.2)
                MaterialIcon {
                    anchors.centerIn: parent
                    size: 24
                    icon: Icons.error
                    color: Theme.error
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: card.namePrefix + ".count"
                    textFormat: Text.PlainText
                    text: card.countText
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: Theme.error
                }
                Label {
                    objectName: card.namePrefix + ".title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.riskTitle
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.onErrorContainer
                    elide: Text.ElideRight
                }
            }
            MaterialIcon {
                size: 24
                icon: Icons.chevronRight
                color: Theme.onErrorContainer
            }
        }
        Label {
            objectName: card.namePrefix + ".detail"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: card.detailText
            font.pixelSize: 12
            color: Theme.onErrorContainer
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
