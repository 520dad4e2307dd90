// The window's face before its first page: its background with a progress indicator while the
// stored sign-in is read (and an unfinished Disconnect is finished), or why that could not be done
// with "Try again".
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

    BusyIndicator {
        objectName: "start.progress"
        anchors.centerIn: parent
        visible: !screen.failed
        running: visible
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(400, screen.width - 64)
        visible: screen.failed
        spacing: 16

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            icon: Icons.error
            size: 40
            color: Theme.error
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
        FilledButton {
            objectName: "start.retry"
            Layout.alignment: Qt.AlignHCenter
            glyph: Icons.refresh
            text: screen.viewModel.retryLabel ?? ""
            onClicked: screen.viewModel.retry()
        }
    }
}
