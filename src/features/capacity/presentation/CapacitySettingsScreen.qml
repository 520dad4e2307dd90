// The capacity settings of one workspace: team, workstreams and planning configuration tabs.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property CapacitySettingsViewModel viewModel

    objectName: "capacity"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }
    header: ScreenHeader {
        namePrefix: "capacity"
        title: screen.viewModel.title
        showBack: true
        onBack: screen.viewModel.back()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        // Segmented control: exactly one segment selected.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: segments.implicitWidth
            implicitHeight: 40
            radius: 20
            color: "transparent"
            border.color: Theme.outline
            border.width: 1
        Row {
            id: segments
            objectName: "capacity.segments"
            // To a screen reader the segments are the screen's tabs, the chosen one selected.
            Accessible.role: Accessible.PageTabList
            Accessible.name: screen.viewModel.title
            Repeater {
                model: screen.viewModel.tabLabels
                delegate: AbstractButton {
                    id: segment
                    required property int index
                    required property string modelData
                    readonly property bool selected: screen.viewModel.tabIndex === index
                    objectName: "capacity.segment" + index
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Accessible.role: Accessible.PageTab
                    // Qt's interface would give the control its type's role.
                    AccessibleRole.role: Accessible.PageTab
                    Accessible.name: modelData
                    Accessible.selectable: true
                    Accessible.selected: selected
                    Accessible.onPressAction: segment.clicked()
                    FocusRing { shown: segment.visualFocus; inside: true; cornerRadius: segment.index === 1 ? 0 : segment.height / 2 }
                    implicitWidth: segmentRow.implicitWidth + 32
                    implicitHeight: 40
                    text: modelData
                    background: Item {
                        // The selected fill: rounded at the outer end of the two end segments.
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 1
                            visible: segment.selected
                            color: Theme.secondaryContainer
                            radius: segment.index === 1 ? 0 : height / 2
                            Rectangle {
                                visible: segment.index !== 1
                                width: parent.width / 2
                                height: parent.height
                                x: segment.index === 0 ? parent.width / 2 : 0
                                color: parent.color
                            }
                        }
                        Rectangle { visible: segment.index > 0; width: 1; height: parent.height; color: Theme.outline }
                    }
                    contentItem: Item {
                        Row {
                            id: segmentRow
                            anchors.centerIn: parent
                            spacing: 6
                            MaterialIcon {
                                size: 18
                                icon: segment.selected ? Icons.check : ""
                                iconName: segment.selected ? "" : screen.viewModel.tabIcons[segment.index]
                                color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: segment.modelData
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    onClicked: screen.viewModel.tabIndex = index
                }
            }
        }
        }

        Loader {
            id: tabLoader
            objectName: "capacity.tab"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Each tab is made with its own view model (a new one with each tab), which it keeps.
            function load() {
                const sources = ["CapacityTeamTab.qml", "CapacityWorkstreamsTab.qml", "CapacityConfigTab.qml"]
                tabLoader.setSource(sources[screen.viewModel.tabIndex], { "viewModel": screen.viewModel.tab })
            }
            Component.onCompleted: load()
            Connections {
                target: screen.viewModel
                function onTabChanged() { tabLoader.load() }
            }
            onLoaded: { item.opacity = 0; fade.restart() }
            NumberAnimation { id: fade; target: tabLoader.item; property: "opacity"; from: 0; to: 1; duration: 200 }
        }
    }
}
