// The dialog's error box: an error icon and the failure's text on the error-container colours.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: box

    property string text

    visible: text !== ""
    implicitHeight: row.implicitHeight + 24
    radius: 8
    color: Theme.errorContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            size: 20
            icon: Icons.error
            color: Theme.onErrorContainer
        }
        Label {
            objectName: box.objectName + ".text"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: box.text
            color: Theme.onErrorContainer
        }
    }
}
