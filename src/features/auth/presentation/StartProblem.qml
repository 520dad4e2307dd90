// Why the start stopped, what is left, with "Try again": the start screen's face after a failed start.
pragma ComponentBehavior: Bound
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
    Label {
        objectName: "start.title"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: problem.viewModel.titleText
        font.pixelSize: 22
        font.bold: true
        color: Theme.onSurface
    }
    SelectableText {
        objectName: "start.problem"
        Layout.fillWidth: true
        horizontalAlignment: TextEdit.AlignHCenter
        wrapMode: TextEdit.Wrap
        text: problem.viewModel.problemText
        font.pixelSize: 16
        color: Theme.onSurface
    }
    SelectableText {
        objectName: "start.left"
        Layout.fillWidth: true
        visible: text.length > 0
        horizontalAlignment: TextEdit.AlignHCenter
        wrapMode: TextEdit.Wrap
        text: problem.viewModel.leftText
        font.pixelSize: 14
        color: Theme.onSurfaceVariant
    }
    FilledButton {
        objectName: "start.retry"
        Layout.alignment: Qt.AlignHCenter
        glyph: Icons.refresh
        text: problem.viewModel.retryLabel
        showProgress: problem.viewModel.retrying
        enabled: !problem.viewModel.retrying
        onClicked: problem.viewModel.retry()
    }
}
