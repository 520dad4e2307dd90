// Says that the last sync failed for some repositories: how many, with each one's reason shown on
// request in plain words over the error's own text (both selectable, to be copied into a report),
// and a way to sync again.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: card

    property string summary
    property SyncFailureListModel failures: null
    property bool expanded: false
    signal retry()

    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: Theme.errorContainer

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        anchors.leftMargin: 16
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon { icon: Icons.error; size: 20; color: Theme.onErrorContainer }
            Label {
                objectName: card.objectName + ".summary"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: card.summary
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onErrorContainer
            }
            TextButton {
                objectName: card.objectName + ".details"
                text: card.expanded ? "Hide details" : "Show details"
                tint: Theme.onErrorContainer
                onClicked: card.expanded = !card.expanded
            }
            TextButton {
                objectName: card.objectName + ".retry"
                text: "Retry"
                glyph: Icons.refresh
                tint: Theme.onErrorContainer
                onClicked: card.retry()
            }
        }
        Repeater {
            model: card.expanded ? card.failures : null
            delegate: ColumnLayout {
                id: failureRow
                required property int index
                required property string name
                required property string reason
                required property string details
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.bottomMargin: 4
                spacing: 2
                SelectableText {
                    objectName: card.objectName + ".failure" + failureRow.index
                    Layout.fillWidth: true
                    wrapMode: TextEdit.Wrap
                    text: failureRow.reason !== "" ? failureRow.name + ": " + failureRow.reason : failureRow.name
                    font.pixelSize: 12
                    color: Theme.onErrorContainer
                    selectionColor: Theme.onErrorContainer
                    selectedTextColor: Theme.errorContainer
                }
                SelectableText {
                    objectName: card.objectName + ".failureDetails" + failureRow.index
                    Layout.fillWidth: true
                    visible: text !== ""
                    // The error's own text holds addresses without spaces: break anywhere.
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    text: failureRow.details
                    font.pixelSize: 11
                    opacity: 0.8
                    color: Theme.onErrorContainer
                    selectionColor: Theme.onErrorContainer
                    selectedTextColor: Theme.errorContainer
                }
            }
        }
    }
}
