// The Material 3 navigation bar: destinations side by side, the selected one with a pill behind
// its icon. Tapping a destination reports its index; the owner decides what happens. To a screen
// reader it is a list of tabs named by their labels, the current one selected.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Rectangle {
    id: bar

    // A list model with the roles label, icon and selectedIcon (glyph names of Icons).
    property var destinations
    property int currentIndex: 0
    property string namePrefix: "navigationBar"
    signal tapped(int index)

    implicitHeight: 80
    color: Theme.surfaceContainer
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Navigation"

    Row {
        anchors.fill: parent

        Repeater {
            id: repeater
            model: bar.destinations

            delegate: Item {
                id: destination

                required property int index
                required property string label
                required property string icon
                required property string selectedIcon
                readonly property bool selected: index === bar.currentIndex

                objectName: bar.namePrefix + ".destination" + index
                width: bar.width / Math.max(1, repeater.count)
                height: bar.height

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    width: 64
                    height: 32
                    radius: 16
                    color: destination.selected ? Theme.secondaryContainer : "transparent"
                    FocusRing { shown: tap.activeFocus; cornerRadius: indicator.radius }

                    MaterialIcon {
                        anchors.centerIn: parent
                        size: 24
                        iconName: destination.selected ? destination.selectedIcon : destination.icon
                        color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                    }
                }

                Text {
                    objectName: destination.objectName + ".label"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    font.pixelSize: 12
                    font.weight: destination.selected ? Font.Bold : Font.Medium
                    textFormat: Text.PlainText
                    text: destination.label
                    color: destination.selected ? Theme.onSurface : Theme.onSurfaceVariant
                    // The tab is named by it.
                    Accessible.ignored: true
                }

                TapArea {
                    id: tap
                    objectName: destination.objectName + ".tap"
                    drawsRing: false
                    anchors.fill: parent
                    onClicked: bar.tapped(destination.index)
                    Accessible.role: Accessible.PageTab
                    Accessible.name: destination.label
                    Accessible.selectable: true
                    Accessible.selected: destination.selected
                }
            }
        }
    }
}
