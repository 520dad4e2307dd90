// Why the start stopped, with "Try again": the start screen's face after a failed start.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: problem

    required property StartViewModel viewModel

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
        text: problem.viewModel.problemText ?? ""
        font.pixelSize: 16
        color: Theme.onSurface
    }
    FilledButton {
        objectName: "start.retry"
        Layout.alignment: Qt.AlignHCenter
        glyph: Icons.refresh
        text: problem.viewModel.retryLabel ?? ""
        onClicked: problem.viewModel.retry()
    }
}
