// The milestone's slippage risks: a heading with their number that opens and closes the list,
// then one card per risk, most severe first.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: list

    required property SlippageRiskListViewModel viewModel
    readonly property bool expanded: viewModel.expanded


    objectName: "riskList"
    implicitHeight: viewModel.shown ? column.implicitHeight : 0

    ColumnLayout {
        id: column
        width: parent.width
        visible: list.viewModel.shown
        spacing: 8
        Item {
            Layout.fillWidth: true
            implicitHeight: heading.implicitHeight + 16
            RowLayout {
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8
                MaterialIcon {
                    objectName: "riskList.icon"
                    iconName: list.viewModel.headingIcon
                    size: 20
                    color: Theme.tone.of(list.viewModel.headingColor)
                }
                Label {
                    objectName: "riskList.heading"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: list.viewModel.heading
                    font.pixelSize: 16; font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                MaterialIcon { icon: list.expanded ? Icons.expandLess : Icons.expandMore; size: 24 }
            }
            TapArea {
                ringRadius: 8
                objectName: "riskList.toggle"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // A toggle, said to be expanded or collapsed, that is on while the risks show.
                Accessible.name: list.viewModel.heading
                Accessible.checkable: true
                Accessible.checked: list.expanded
                Accessible.description: list.expanded ? "Expanded" : "Collapsed"
                onClicked: list.viewModel.toggle()
            }
        }
        Repeater {
            model: list.expanded ? list.viewModel.cards : null
            delegate: SlippageRiskCard {
                required property int index
                Layout.fillWidth: true
                namePrefix: "riskList.card." + index
            }
        }
    }
}
