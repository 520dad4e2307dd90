// The circular progress indicator of a value still on its way. It starts turning on the event
// loop's turn after the first frame that holds it; until then Material leaves it out (and fades
// it in once it turns), so it adds no frame of its own ahead of the work already queued, such as
// the value it waits for. A value that arrives by then replaces it before it was ever seen.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

BusyIndicator {
    id: indicator

    property bool drawn: false

    running: visible && drawn

    Connections {
        target: indicator.visible && !indicator.drawn ? indicator.Window.window : null
        // Qt 6.4's type information lacks Qt.callLater's signature.
        function onFrameSwapped() { Qt.callLater(indicator.turn) } // qmllint disable type
    }

    function turn() { indicator.drawn = true }
}
