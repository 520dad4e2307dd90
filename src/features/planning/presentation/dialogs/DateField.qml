// The date field of the edit dialog: label, the date ("Set later" in muted text without one) with
// a calendar icon or a clear button at its end, and a note under it. A click opens its picker. To a
// screen reader it is a button named by its label, its date and note the description.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: field

    property string namePrefix
    property string label
    property string note
    property string dateText
    property bool hasDate: false

    signal openPicker()
    signal cleared()

    spacing: 2

    Label {
        textFormat: Text.PlainText
        text: field.label
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
    }
    FieldFrame {
        Layout.fillWidth: true
        implicitHeight: 48
        TapArea {
            ringRadius: Theme.inputRadius
            objectName: field.namePrefix
            anchors.fill: parent
            onClicked: field.openPicker()
            Accessible.name: field.label
            Accessible.description: field.dateText + ", " + field.note
        }
        Label {
            objectName: field.namePrefix + ".text"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: field.dateText
            font.pixelSize: 16
            color: field.hasDate ? Theme.onSurface : Theme.onSurfaceVariant
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: !field.hasDate
            size: 20
            icon: Icons.calendarToday
            color: Theme.onSurfaceVariant
        }
        IconButton {
            objectName: field.namePrefix + ".clear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: field.hasDate
            font.pixelSize: 18
            text: Icons.clear
            tip: "Clear " + field.label
            onClicked: field.cleared()
        }
    }
    Label {
        textFormat: Text.PlainText
        text: field.note
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
    }
}
