// The window's face before its first page: its background with a progress indicator while the
// stored sign-in is read (and an unfinished Disconnect is finished), or why that could not be done
// with "Try again".
import QtQuick
import QtQuick.Controls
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

    // Made only after a failed start: a start that goes through loads none of its types.
    Loader {
        anchors.centerIn: parent
        width: Math.min(400, screen.width - 64)
        active: screen.failed
        Component.onCompleted: setSource("StartProblem.qml", { "viewModel": screen.viewModel })
    }
}
