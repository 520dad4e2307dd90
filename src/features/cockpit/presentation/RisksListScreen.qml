// Every risk insight of the selected workspace, most severe first, or the empty state.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property RisksListViewModel viewModel
    readonly property bool empty: viewModel.isEmpty

    objectName: "risks"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: "All Risks"
    background: Rectangle { color: Theme.surface }
    header: ToolBar {
        height: 64
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            IconButton { objectName: "risks.back"; font.pixelSize: 24; text: Icons.arrowBack; tip: "Back"; onClicked: screen.viewModel.back() }
            Label { Layout.fillWidth: true; text: "All Risks"; font.pixelSize: 22; color: Theme.onSurface }
            Rectangle {
                objectName: "risks.countChip"
                visible: !screen.empty
                radius: 8
                color: Theme.surfaceContainerHighest
                implicitWidth: count.implicitWidth + 16
                implicitHeight: count.implicitHeight + 4
                Label {
                    id: count
                    objectName: "risks.count"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: screen.viewModel.count
                    font.pixelSize: 11
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    ColumnLayout {
        objectName: "risks.empty"
        anchors.centerIn: parent
        width: parent.width - 64
        visible: screen.empty
        spacing: 0
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: Icons.checkCircleOutline; size: 64; color: Theme.positive }
        Label { Layout.topMargin: 16; Layout.alignment: Qt.AlignHCenter; text: "No Active Risks"; font.pixelSize: 24; color: Theme.onSurface }
        Label {
            Layout.topMargin: 8
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "All milestones and repositories are healthy."
            font.pixelSize: 16
            color: Theme.onSurfaceVariant
        }
    }

    ListView {
        id: list
        objectName: "risks.list"
        anchors.fill: parent
        anchors.margins: 16
        visible: !screen.empty
        clip: true
        spacing: 8
        model: screen.viewModel.risks
        delegate: Item {
            id: row
            required property int index
            required property string insightId
            required property string title
            required property string explanation
            required property string severityColor
            required property string severityIcon
            required property bool hasLink
            width: list.width
            height: card.implicitHeight
            RiskCard {
                id: card
                objectName: "risks.card." + row.index
                width: row.width
                title: row.title
                explanation: row.explanation
                severityColor: row.severityColor
                severityIcon: row.severityIcon
                hasLink: row.hasLink
                onTapped: screen.viewModel.open(row.insightId)
                onDismissed: screen.viewModel.dismiss(row.insightId)
            }
        }
    }
}
