// Says that an action needs a GitHub sign-in (demo mode sends nothing to GitHub), with the way to
// sign in. `notice` is a GitHubSignInNotice; object names are `namePrefix` + ".signInNotice" and
// ".signIn".
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: box

    property GitHubSignInNotice notice
    property string namePrefix

    objectName: namePrefix + ".signInNotice"
    visible: notice?.shown ?? false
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
            MaterialIcon { Layout.alignment: Qt.AlignTop; icon: "\ue88e"; size: 20; color: Theme.onSecondaryContainer }
            Label {
                objectName: box.namePrefix + ".signInNotice.text"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: box.notice?.text ?? ""
                color: Theme.onSecondaryContainer
            }
        }
        FilledButton {
            objectName: box.namePrefix + ".signIn"
            Layout.alignment: Qt.AlignRight
            text: box.notice?.actionLabel ?? ""
            glyph: "\uea77"
            onClicked: box.notice.signIn()
        }
    }
}
