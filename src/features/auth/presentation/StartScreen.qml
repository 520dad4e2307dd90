// The window's face before its first page: its background with a progress indicator while the
// stored sign-in is read (and an unfinished Disconnect is finished), or, while a Disconnect is
// under way and stopped, the screen that finishes it: what is left, why it stopped, "Try again".
// It lies over the pages then and takes every press and key, so nothing else can be done.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Rectangle {
    id: screen

    required property StartViewModel viewModel
    readonly property bool failed: viewModel.failed

    objectName: "start"
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: screen.failed ? screen.viewModel.titleText : ""

    // Nothing below is reached while this shows. It is no control of its own.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        Accessible.ignored: true
        onWheel: wheel => wheel.accepted = true
    }

    LoadingIndicator {
        objectName: "start.progress"
        anchors.centerIn: parent
        visible: !screen.failed
    }

    // Made only after a failed start: a start that goes through loads none of its types.
    Loader {
        anchors.centerIn: parent
        width: Math.min(440, screen.width - 64)
        active: screen.failed
        Component.onCompleted: setSource("StartProblem.qml", { "viewModel": screen.viewModel })
    }
}
