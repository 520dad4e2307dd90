// The application icon (the host's kestrune.svg drawn here): a blue rounded square with a white
// rising line ending in an amber dot. `radius` rounds the corners as the screen asks.
// The line is drawn as round-ended bars, one a segment: together they are the stroke with round
// caps and joins, without a Canvas (whose 2D context and image cost megabytes for a small icon).
pragma ComponentBehavior: Bound
import QtQuick

Rectangle {
    id: icon

    property int size: 80
    // Drawing units: the icon is laid out on a 256 × 256 grid.
    readonly property real unit: width / 256
    readonly property real lineWidth: 20 * unit

    width: size
    height: size
    color: "#2563EB"
    clip: true

    Repeater {
        // The line's corners on the grid, each segment from one to the next.
        model: [[64, 184, 112, 120], [112, 120, 144, 152], [144, 152, 192, 80]]
        delegate: Rectangle {
            required property var modelData
            readonly property real dx: (modelData[2] - modelData[0]) * icon.unit
            readonly property real dy: (modelData[3] - modelData[1]) * icon.unit
            readonly property real length: Math.sqrt(dx * dx + dy * dy)
            x: (modelData[0] + modelData[2]) / 2 * icon.unit - width / 2
            y: (modelData[1] + modelData[3]) / 2 * icon.unit - height / 2
            width: length + icon.lineWidth
            height: icon.lineWidth
            radius: height / 2
            rotation: Math.atan2(dy, dx) * 180 / Math.PI
            antialiasing: true
            color: "#FFFFFF"
        }
    }

    Rectangle {
        x: 176 * icon.unit
        y: 64 * icon.unit
        width: 32 * icon.unit
        height: width
        radius: width / 2
        antialiasing: true
        color: "#F59E0B"
    }
}
