// A flat app bar: an optional back button and the title at the start.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ToolBar {
    id: header

    property string title
    property bool showBack: false
    property string namePrefix: "screen"
    signal back()

    height: 64
    background: Rectangle { color: Theme.surface }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: header.showBack ? 4 : 16
        anchors.rightMargin: 16
        spacing: 4

        IconButton {
            objectName: header.namePrefix + ".back"
            visible: header.showBack
            font.pixelSize: 24
            text: Icons.arrowBack
            tip: "Back"
            onClicked: header.back()
        }
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: header.title
            font.pixelSize: 22
            color: Theme.onSurface
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            // Qt's interface would give the label its type's role, static text.
            AccessibleRole.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
