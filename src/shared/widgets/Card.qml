// A Material 3 card as the themes draw it: no elevation, the card radius and a thin border. Its
// size follows its first child (the content); later children (a tap area) only cover it.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Rectangle {
    id: card

    default property alias content: body.data
    property int padding: 16
    readonly property Item mainItem: body.children.length > 0 ? body.children[0] : null

    implicitWidth: (mainItem ? mainItem.implicitWidth : 0) + 2 * padding
    implicitHeight: (mainItem ? mainItem.implicitHeight : 0) + 2 * padding
    radius: Theme.cardRadius
    color: Theme.surfaceContainerLow
    border.color: Theme.cardBorder
    border.width: Theme.cardBorderWidth

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
