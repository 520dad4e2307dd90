// A plain card for one milestone of the list (its title and state), tapped to open it.
import QtQuick
import QtQuick.Controls

AbstractButton {
    id: row

    property string title
    property string milestoneState
    signal tapped()

    implicitHeight: 56
    onClicked: row.tapped()
    background: Rectangle {
        radius: theme.cardRadius
        color: theme.surfaceContainerLow
        border.color: theme.cardBorder
        border.width: theme.cardBorderWidth
    }
    contentItem: Label {
        leftPadding: 16
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: row.title
        font.pixelSize: 16
        color: theme.onSurface
        elide: Text.ElideRight
    }
}
