// The problems found in the milestone issue's body, folded at first; a tap on the heading opens
// and closes the list.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: card

    required property MilestoneDetailViewModel viewModel
    readonly property bool expanded: viewModel.warningsExpanded

    objectName: "milestoneDetail.warnings"
    radius: Theme.cardRadius
    color: Theme.surfaceContainerHighest
    implicitHeight: column.implicitHeight + 16
    clip: true

    ColumnLayout {
        id: column
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 4
        Item {
            Layout.fillWidth: true
            implicitHeight: heading.implicitHeight + 16
            RowLayout {
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8
                MaterialIcon { icon: Icons.info; size: 20 }
                Label {
                    objectName: "milestoneDetail.warnings.heading"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.viewModel.warningsHeading
                    font.pixelSize: 14
                    color: Theme.onSurface
                }
                MaterialIcon { icon: card.expanded ? Icons.expandLess : Icons.expandMore; size: 20 }
            }
            TapArea {
                ringInside: true
                objectName: "milestoneDetail.warnings.toggle"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // A toggle, said to be expanded or collapsed, that is on while the warnings show.
                Accessible.name: card.viewModel.warningsHeading
                Accessible.checkable: true
                Accessible.checked: card.expanded
                Accessible.description: card.expanded ? "Expanded" : "Collapsed"
                onClicked: card.viewModel.toggleWarnings()
            }
        }
        Repeater {
            model: card.expanded ? card.viewModel.warnings : null
            delegate: RowLayout {
                id: row
                required property string icon
                required property string color
                required property string message
                required property int index
                objectName: "milestoneDetail.warnings." + index
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                spacing: 8
                MaterialIcon {
                    objectName: row.objectName + ".icon"
                    iconName: row.icon
                    size: 16
                    color: Theme.tone.of(row.color)
                }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.message
                    font.pixelSize: 12
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
