// While a sync runs: a spinner, "Syncing repositories..." with the repository in its current step,
// and the count of completed repositories out of all.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: banner

    property string stepText
    property string countText

    color: Theme.primaryContainer
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        ProgressSpinner { Layout.preferredWidth: 16; Layout.preferredHeight: 16; running: banner.visible; color: Theme.onPrimaryContainer }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { text: "Syncing repositories..."; font.pixelSize: 14; font.weight: Font.Medium; color: Theme.onPrimaryContainer }
            Label {
                objectName: "cockpit.syncStep"
                visible: text !== ""
                textFormat: Text.PlainText
                text: banner.stepText
                font.pixelSize: 12
                color: Theme.onPrimaryContainer
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Label { objectName: "cockpit.syncCount"; textFormat: Text.PlainText; text: banner.countText; font.pixelSize: 12; color: Theme.onPrimaryContainer }
    }
}
