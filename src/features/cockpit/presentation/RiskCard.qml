// One risk insight: severity bar and icon, title, explanation, and the dismiss button. A card with
// an action link opens it when tapped.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    property string title
    property string explanation
    property string severityColor: "outline"
    property string severityIcon
    property bool hasLink: false
    readonly property color tint: Theme.tone.of(severityColor)
    signal tapped()
    signal dismissed()

    radius: 12
    clip: true
    readonly property real dismissSpace: 36 + 4 - card.padding + 8

    RowLayout {
        // The dismiss button sits in the top right corner: the texts stop short of it.
        width: card.width - 2 * card.padding - card.dismissSpace
        spacing: 16
        Rectangle {
            objectName: card.objectName + ".bar"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 4
            Layout.preferredHeight: 48
            radius: 2
            color: card.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MaterialIcon { objectName: card.objectName + ".icon"; iconName: card.severityIcon; size: 18; color: card.tint }
                Label {
                    objectName: card.objectName + ".title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.title
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
            }
            // At most two lines, cut with an ellipsis; the text can be selected and copied, all of
            // it with Ctrl+A.
            Item {
                Layout.fillWidth: true
                implicitHeight: explanation.lineCount > 2 ? 2 * explanation.contentHeight / explanation.lineCount : explanation.implicitHeight
                clip: true
                SelectableText {
                    id: explanation
                    objectName: card.objectName + ".explanation"
                    width: parent.width
                    wrapMode: TextEdit.Wrap
                    text: card.explanation
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    tappable: card.hasLink
                    onTapped: card.tapped()
                }
                Text {
                    visible: explanation.lineCount > 2
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    leftPadding: 4
                    text: "…"
                    font: explanation.font
                    color: explanation.color
                    Rectangle { anchors.fill: parent; z: -1; color: card.color }
                }
            }
        }
    }
    TapArea {
        // Below the texts, so that the explanation can be selected; the rest of the card taps.
        z: -1
        anchors.fill: parent
        anchors.margins: -card.padding
        ringInside: true
        ringRadius: card.radius
        enabled: card.hasLink
        onClicked: card.tapped()
        Accessible.name: card.title
        Accessible.description: card.explanation
    }
    IconButton {
        objectName: card.objectName + ".dismiss"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 36; height: 36
        font.pixelSize: 18
        text: Icons.close
        tip: "Dismiss"
        onClicked: card.dismissed()
    }
}
