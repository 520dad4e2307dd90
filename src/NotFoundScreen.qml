// The page for a location that no route matches.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property NotFoundViewModel viewModel

    objectName: "notFound"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }
    header: ScreenHeader {
        namePrefix: "notFound"
        title: screen.viewModel.title
        showBack: true
        onBack: screen.viewModel.goHome()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 64
            icon: Icons.error
            color: Theme.error
        }
        Label {
            objectName: "notFound.message"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: screen.viewModel.message
            font.pixelSize: 16
            color: Theme.onSurface
        }
        FilledButton {
            objectName: "notFound.goHome"
            Layout.alignment: Qt.AlignHCenter
            text: screen.viewModel.goHomeLabel
            onClicked: screen.viewModel.goHome()
        }
    }
}
