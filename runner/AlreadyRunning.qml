// Said in a window of its own when another process holds the data folder and does not answer.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    objectName: "alreadyRunning"
    title: "Kestrune"
    width: 460
    height: 180
    visible: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Label {
            objectName: "alreadyRunning.title"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Kestrune is already running"
            font.pixelSize: 18
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Another Kestrune window uses the same data folder. Switch to that window, or close it and start Kestrune again."
        }
        Button {
            objectName: "alreadyRunning.ok"
            Layout.alignment: Qt.AlignRight
            text: "OK"
            focus: true
            onClicked: Qt.quit()
        }
    }
}
