// The application icon (the host's kestrune.svg drawn here): a blue rounded square with a white
// rising line ending in an amber dot. `radius` rounds the corners as the screen asks.
import QtQuick

Rectangle {
    id: icon

    property int size: 80

    width: size
    height: size
    color: "#2563EB"
    clip: true

    Canvas {
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            const s = width / 256
            ctx.reset()
            ctx.strokeStyle = "#FFFFFF"
            ctx.lineWidth = 20 * s
            ctx.lineCap = "round"
            ctx.lineJoin = "round"
            ctx.beginPath()
            ctx.moveTo(64 * s, 184 * s)
            ctx.lineTo(112 * s, 120 * s)
            ctx.lineTo(144 * s, 152 * s)
            ctx.lineTo(192 * s, 80 * s)
            ctx.stroke()
            ctx.fillStyle = "#F59E0B"
            ctx.beginPath()
            ctx.arc(192 * s, 80 * s, 16 * s, 0, 2 * Math.PI)
            ctx.fill()
        }
    }
}
