// The window's face before its first page: its background with a progress indicator while the
// stored sign-in is read (and an unfinished Disconnect is finished), or, while a Disconnect is
// under way and stopped, the screen that finishes it: what is left, why it stopped, "Try again".
// It lies over the pages then and takes every press and key, so nothing else can be done.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: screen

    required property StartViewModel viewModel
    readonly property bool failed: viewModel.failed

    objectName: "start"
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: screen.failed ? screen.viewModel.titleText : ""

    // Nothing below is reached while this shows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    BusyIndicator {
        objectName: "start.progress"
        anchors.centerIn: parent
        visible: !screen.failed
        running: visible
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(440, screen.width - 64)
        visible: screen.failed
        spacing: 16

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            icon: Icons.error
            size: 40
            color: Theme.error
        }
        Label {
            objectName: "start.title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: screen.viewModel.titleText
            font.pixelSize: 22
            font.bold: true
            color: Theme.onSurface
        }
        SelectableText {
            objectName: "start.problem"
            Layout.fillWidth: true
            horizontalAlignment: TextEdit.AlignHCenter
            wrapMode: TextEdit.Wrap
            text: screen.viewModel.problemText ?? ""
            font.pixelSize: 16
            color: Theme.onSurface
        }
        SelectableText {
            objectName: "start.left"
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: TextEdit.AlignHCenter
            wrapMode: TextEdit.Wrap
            text: screen.viewModel.leftText ?? ""
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            objectName: "start.retry"
            Layout.alignment: Qt.AlignHCenter
            glyph: Icons.refresh
            text: screen.viewModel.retryLabel ?? ""
            showProgress: screen.viewModel.retrying
            enabled: !screen.viewModel.retrying
            onClicked: screen.viewModel.retry()
        }
    }
}
