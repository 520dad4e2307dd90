// A failed load of a capacity tab: its error text and a retry.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: root
    property string namePrefix
    property string text
    signal retry()
    spacing: 8
    Label {
        objectName: root.namePrefix + ".error"
        Layout.alignment: Qt.AlignHCenter
        textFormat: Text.PlainText
        text: root.text
        color: Theme.error
        wrapMode: Text.Wrap
    }
    OutlinedButton {
        objectName: root.namePrefix + ".retry"
        Layout.alignment: Qt.AlignHCenter
        text: "Retry"
        onClicked: root.retry()
    }
}
