// Says that an action needs a GitHub sign-in (demo mode sends nothing to GitHub), with the way to
// sign in, which asks first: it ends the demo and drops what the screen holds. `notice` is a
// GitHubSignInNotice; object names are `namePrefix` + ".signInNotice", ".signIn" and, for the
// question, ".leaveDemo" with ".leaveDemo.cancel" and ".leaveDemo.confirm".
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: box

    // Null in a dialog between its openings: the notice is then hidden and empty.
    property GitHubSignInNotice notice
    property string namePrefix

    objectName: namePrefix + ".signInNotice"
    visible: notice ? notice.shown : false
    implicitHeight: column.implicitHeight + 24
    implicitWidth: 320
    radius: 8
    color: Theme.secondaryContainer

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon { Layout.alignment: Qt.AlignTop; icon: Icons.info; size: 20; color: Theme.onSecondaryContainer }
            Label {
                objectName: box.namePrefix + ".signInNotice.text"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: box.notice ? box.notice.text : ""
                color: Theme.onSecondaryContainer
            }
        }
        FilledButton {
            objectName: box.namePrefix + ".signIn"
            Layout.alignment: Qt.AlignRight
            text: box.notice ? box.notice.actionLabel : ""
            glyph: Icons.login
            onClicked: leaveDemo.open()
        }
    }

    ModalDialog {
        id: leaveDemo
        objectName: box.namePrefix + ".leaveDemo"
        // Over the whole window, also when the notice sits in a dialog.
        parent: Overlay.overlay
        anchors.centerIn: parent
        focus: true
        width: Math.min(520, (parent ? parent.width : 520) - 48)
        title: box.notice ? box.notice.confirmTitle : ""
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Label {
            width: leaveDemo.availableWidth
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: box.notice ? box.notice.confirmText : ""
            color: Theme.onSurfaceVariant
        }
        footer: DialogButtons {
            TextButton {
                objectName: box.namePrefix + ".leaveDemo.cancel"
                text: "Cancel"
                onClicked: leaveDemo.close()
            }
            FilledButton {
                objectName: box.namePrefix + ".leaveDemo.confirm"
                text: box.notice ? box.notice.confirmLabel : ""
                onClicked: {
                    leaveDemo.close();
                    box.notice.signIn();
                }
            }
        }
    }
}
