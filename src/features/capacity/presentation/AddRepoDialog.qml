// "Add Repository": an "owner/repo" text; stays open until the view model takes the input.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ModalDialog {
    id: dialog
    property bool wanted: false
    signal submit(string text)
    signal cancel()

    anchors.centerIn: Overlay.overlay
    modal: true
    title: "Add Repository"
    width: 380
    onWantedChanged: { if (wanted) { field.text = ""; open() } else close() }
    // Qt 6.4's type information lacks Qt.callLater's signature.
    onClosed: Qt.callLater(function() { if (dialog.wanted) dialog.cancel() }) // qmllint disable type
    onOpened: field.input.forceActiveFocus()

    OutlinedTextField {
        id: field
        namePrefix: "capacity.addRepoDialog"
        anchors.left: parent.left
        anchors.right: parent.right
        label: "Repository"
        hint: "owner/repo"
        onAccepted: if (dialog.opened) dialog.submit(field.text)
    }
    footer: DialogButtons {
        TextButton { objectName: "capacity.addRepoDialog.cancel"; text: "Cancel"; onClicked: dialog.cancel() }
        FilledButton { objectName: "capacity.addRepoDialog.add"; text: "Add"; onClicked: dialog.submit(field.text) }
    }
}
