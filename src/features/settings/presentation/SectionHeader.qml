// A settings section's heading: its icon in the primary colour and its title.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

RowLayout {
    property string title
    property string icon

    spacing: 8
    MaterialIcon { icon: parent.icon; size: 20; color: Theme.primary }
    Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: parent.title
        font.pixelSize: 16
        font.weight: 600
        color: Theme.onSurface
    }
}
