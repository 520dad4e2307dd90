// Stand-in for a screen that is not built yet: its name and its route.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Page {
    id: screen

    required property PlaceholderViewModel viewModel

    objectName: "placeholder"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }
    header: ScreenHeader {
        namePrefix: "placeholder"
        title: screen.viewModel.title
        showBack: screen.viewModel.canGoBack
        onBack: screen.viewModel.back()
    }

    Label {
        objectName: "placeholder.location"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: screen.viewModel.location
        font.pixelSize: 16
        color: Theme.onSurfaceVariant
    }
}
