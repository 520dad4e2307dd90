// An error box: an error icon and the failure's text on the error-container colours. The text
// can be selected and copied; `textName` is its object name.
import QtQuick
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: box

    property string text
    property string textName: objectName + ".text"

    visible: text !== ""
    implicitHeight: row.implicitHeight + 24
    radius: 8
    color: Theme.errorContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        MaterialIcon { Layout.alignment: Qt.AlignTop; icon: Icons.error; size: 20; color: Theme.onErrorContainer }
        SelectableText {
            objectName: box.textName
            Layout.fillWidth: true
            wrapMode: TextEdit.Wrap
            text: box.text
            color: Theme.onErrorContainer
        }
    }
}
