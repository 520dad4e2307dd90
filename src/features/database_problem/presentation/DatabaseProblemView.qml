// The window's cover while the database file, or its folder, cannot be used: what is wrong with
// which one, and the ways on (trying again; moving the file aside to start afresh, where that can
// help; quitting, when the folder takes no writes).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: cover

    required property DatabaseProblemViewModel viewModel

    objectName: "databaseProblem"
    color: Theme.surface

    // The keyboard starts on the first way on, not on a page under the cover.
    Component.onCompleted: retryButton.forceActiveFocus()

    // Nothing under the cover takes the mouse or the wheel. It is no control of its own.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        Accessible.ignored: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(560, cover.width - 64)
            x: (cover.width - width) / 2
            y: Math.max(32, (cover.height - implicitHeight) / 2)
            spacing: 0

            MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: Icons.storage; size: 64; color: Theme.error }
            Label {
                objectName: "databaseProblem.title"
                Layout.topMargin: 24
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: cover.viewModel.title
                font.pixelSize: 24
                color: Theme.onSurface
            }
            Label {
                objectName: "databaseProblem.message"
                Layout.topMargin: 16
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                // A long path breaks anywhere rather than running past the edge.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textFormat: Text.PlainText
                text: cover.viewModel.message
                font.pixelSize: 16
                lineHeight: 1.2
                color: Theme.onSurface
            }
            Label {
                objectName: "databaseProblem.detail"
                Layout.topMargin: 12
                Layout.fillWidth: true
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textFormat: Text.PlainText
                text: cover.viewModel.detail
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Label {
                objectName: "databaseProblem.error"
                Layout.topMargin: 12
                Layout.fillWidth: true
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textFormat: Text.PlainText
                text: cover.viewModel.errorText
                font.pixelSize: 14
                color: Theme.error
            }
            Row {
                Layout.topMargin: 32
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                FilledButton {
                    id: retryButton
                    objectName: "databaseProblem.retry"
                    text: "Retry"
                    glyph: Icons.refresh
                    enabled: !cover.viewModel.busy
                    showProgress: cover.viewModel.busy
                    onClicked: cover.viewModel.retry()
                }
                OutlinedButton {
                    objectName: "databaseProblem.moveAside"
                    visible: cover.viewModel.canMoveAside
                    enabled: !cover.viewModel.busy
                    text: "Move it aside and start fresh"
                    glyph: Icons.folder
                    onClicked: cover.viewModel.moveAside()
                }
                OutlinedButton {
                    objectName: "databaseProblem.quit"
                    visible: cover.viewModel.canQuit
                    enabled: !cover.viewModel.busy
                    text: "Quit"
                    onClicked: cover.viewModel.quit()
                }
            }
        }
    }
}
