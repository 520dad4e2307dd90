// A health score as a ring with its percent inside, in the colour of its level, optionally
// followed by the level's word. To a screen reader it is a progress bar named by what it measures
// (`label`) and the level's word, whose value is the percent.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Row {
    id: indicator

    property real score: 0
    property real size: 48
    property bool showLabel: false
    property string label: "Health"
    // The value a screen reader reads, in percent.
    readonly property int value: ring.percent
    readonly property int minimumValue: 0
    readonly property int maximumValue: 100
    readonly property color tint: Theme[ring.colorRole]
    // The level's colour at a tone that reads on a card, for the figure and the word.
    readonly property color ink: Theme.textOn(tint, Theme.surfaceContainerLow)

    spacing: 8
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label + ", " + ring.word

    Item {
        width: indicator.size
        height: indicator.size
        HealthRing {
            id: ring
            objectName: indicator.objectName + ".ring"
            anchors.fill: parent
            score: indicator.score
            color: indicator.tint
            strokeWidth: 4
        }
        Text {
            objectName: indicator.objectName + ".percent"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: ring.percentText
            font.pixelSize: Math.max(1, indicator.size * 0.3)
            font.bold: true
            color: indicator.ink
            Accessible.ignored: true
        }
    }
    Label {
        objectName: indicator.objectName + ".word"
        anchors.verticalCenter: parent.verticalCenter
        visible: indicator.showLabel
        textFormat: Text.PlainText
        text: ring.word
        font.pixelSize: 12
        font.weight: Font.Medium
        color: indicator.ink
        Accessible.ignored: true
    }
}
