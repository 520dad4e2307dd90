// The page for a location that no route matches.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../../shared/widgets"

Page {
    id: screen

    property QtObject viewModel

    objectName: "notFound"
    background: Rectangle { color: theme.surface }
    header: ScreenHeader {
        namePrefix: "notFound"
        title: screen.viewModel?.title ?? ""
        showBack: true
        onBack: screen.viewModel.goHome()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Text {
            Layout.alignment: Qt.AlignHCenter
            font.family: "Material Icons"
            font.pixelSize: 64
            textFormat: Text.PlainText
            text: "\ue000"
            color: theme.error
        }
        Label {
            objectName: "notFound.message"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: screen.viewModel?.message ?? ""
            font.pixelSize: 16
            color: theme.onSurface
        }
        FilledButton {
            objectName: "notFound.goHome"
            Layout.alignment: Qt.AlignHCenter
            text: screen.viewModel?.goHomeLabel ?? ""
            onClicked: screen.viewModel.goHome()
        }
    }
}
