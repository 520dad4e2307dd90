// A Material 3 card as the themes draw it: no elevation, the card radius and a thin border.
import QtQuick

Rectangle {
    default property alias content: body.data
    property int padding: 16

    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding
    radius: theme.cardRadius
    color: theme.surfaceContainerLow
    border.color: theme.cardBorder
    border.width: theme.cardBorderWidth

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: parent.padding
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
