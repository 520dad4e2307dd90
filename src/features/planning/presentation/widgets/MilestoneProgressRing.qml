// A milestone's Must progress as a ring in its state's colour, the percentage in the centre; to a
// screen reader a progress bar of that share.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Item {
    id: ring

    property real progress: 0
    property string label: "0%"
    property color ringColor: Theme.primary
    property real size: 60
    property real strokeWidth: 6
    property string namePrefix: "milestoneRing"
    // The value a screen reader reads, in percent.
    readonly property int value: Math.round(progress * 100)
    readonly property int minimumValue: 0
    readonly property int maximumValue: 100

    objectName: namePrefix
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Must progress"

    // The track and the arc in one painted item.
    ProgressRingPainter {
        objectName: ring.namePrefix + ".arc"
        anchors.fill: parent
        progress: ring.progress
        color: ring.ringColor
        trackColor: Theme.surfaceContainerHighest
        strokeWidth: ring.strokeWidth
    }
    Label {
        objectName: ring.namePrefix + ".label"
        anchors.centerIn: parent
        // Inside the ring with room to spare: a wide figure ("100%") shrinks rather than touch it.
        width: Math.max(0, ring.size - 2 * ring.strokeWidth - 10)
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        textFormat: Text.PlainText
        text: ring.label
        font.pixelSize: 14
        font.weight: Font.Bold
        color: Theme.onSurface
        Accessible.ignored: true
    }
}
