// A list row whose text is plain: outside data (names, titles, logins) is never read as markup.
// Give it a `contentItem` of its own for a richer row; its texts must be plain too.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

ItemDelegate {
    id: row

    property color textColor: Theme.onSurface
    property bool hoverShown: true

    Accessible.role: Accessible.ListItem
    Accessible.name: text
    Accessible.onPressAction: if (row.enabled) row.clicked()
    background: RowBackground { control: row; hoverShown: row.hoverShown }
    contentItem: Text {
        textFormat: Text.PlainText
        text: row.text
        font: row.font
        color: row.textColor
        opacity: row.enabled ? 1 : 0.38
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
