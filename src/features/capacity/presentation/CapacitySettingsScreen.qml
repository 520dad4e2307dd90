// The capacity settings of one workspace: team, workstreams and planning configuration tabs.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../../../shared/widgets"

Page {
    id: screen

    property QtObject viewModel

    objectName: "capacity"
    background: Rectangle { color: theme.surface }
    header: ScreenHeader {
        namePrefix: "capacity"
        title: screen.viewModel?.title ?? ""
        showBack: true
        onBack: screen.viewModel.back()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        // Segmented control: exactly one segment selected.
        Row {
            objectName: "capacity.segments"
            Layout.alignment: Qt.AlignHCenter
            Repeater {
                model: screen.viewModel?.tabLabels ?? []
                delegate: Button {
                    required property int index
                    required property string modelData
                    objectName: "capacity.segment" + index
                    checkable: true
                    checked: (screen.viewModel?.tabIndex ?? 0) === index
                    flat: !checked
                    highlighted: checked
                    text: modelData
                    icon.width: 0
                    contentItem: Row {
                        spacing: 6
                        Text {
                            font.family: "Material Icons"
                            font.pixelSize: 18
                            text: screen.viewModel?.tabIcons[index] ?? ""
                            color: theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: modelData
                            color: theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    onClicked: screen.viewModel.tabIndex = index
                }
            }
        }

        Loader {
            id: tabLoader
            objectName: "capacity.tab"
            Layout.fillWidth: true
            Layout.fillHeight: true
            property QtObject tabModel: screen.viewModel?.tab ?? null
            source: {
                switch (screen.viewModel?.tabIndex ?? 0) {
                case 1: return "CapacityWorkstreamsTab.qml"
                case 2: return "CapacityConfigTab.qml"
                default: return "CapacityTeamTab.qml"
                }
            }
            onLoaded: { item.opacity = 0; fade.restart() }
            Binding { target: tabLoader.item; property: "viewModel"; value: tabLoader.tabModel; when: tabLoader.item !== null }
            NumberAnimation { id: fade; target: tabLoader.item; property: "opacity"; from: 0; to: 1; duration: 200 }
        }
    }
}
