// One row of the about card: icon, title and an open-in-new mark; a tap anywhere runs `tapped`. To
// a screen reader a link named by its title.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ItemDelegate {
    id: tile

    property string title
    property string glyph
    signal tapped()

    implicitHeight: 48
    leftPadding: 0
    rightPadding: 0
    onClicked: tile.tapped()
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Link
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Link
    Accessible.name: title
    Accessible.onPressAction: tile.clicked()
    FocusRing { shown: tile.visualFocus; inside: true }
    background: Rectangle { color: tile.down || tile.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06) : "transparent" }
    contentItem: RowLayout {
        spacing: 16
        MaterialIcon { icon: tile.glyph; size: 20 }
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: tile.title
            font.pixelSize: 14
            color: Theme.onSurface
        }
        MaterialIcon { icon: Icons.openInNew; size: 16 }
    }
}
