// Who worked on the milestone's issues: a "Team Activity" card with the builder and shadow chips
// and, in a section that a tap on the heading folds away, one row per contributor.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    required property MilestoneContributorsCardViewModel viewModel
    readonly property int form: viewModel.form
    readonly property bool expanded: viewModel.expanded

    // The chip's colour at a tone that reads on its tinted chip (on this card).
    function fg(c) { return Theme.textOn(viewModel.chipForeground(Theme.tone.of(c), Theme.dark), bg(c), Theme.surfaceContainerLow) }
    function bg(c) { return viewModel.chipBackground(Theme.tone.of(c), Theme.dark) }

    objectName: "contributors"
    padding: 0
    implicitHeight: form === MilestoneContributorsCardViewModel.Content ? content.implicitHeight : 72
    clip: true

    BusyIndicator { anchors.centerIn: parent; visible: card.form === MilestoneContributorsCardViewModel.Loading; running: visible }
    SelectableText {
        objectName: "contributors.error"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: card.form === MilestoneContributorsCardViewModel.Error
        text: card.viewModel.errorText
        color: Theme.error
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignHCenter
    }
    Row {
        objectName: "contributors.empty"
        anchors.centerIn: parent
        visible: card.form === MilestoneContributorsCardViewModel.Empty
        spacing: 8
        MaterialIcon { icon: Icons.peopleOutline; size: 24 }
        Label { anchors.verticalCenter: parent.verticalCenter; text: "No activity yet"; font.pixelSize: 14; color: Theme.onSurfaceVariant }
    }

    ColumnLayout {
        id: content
        width: parent.width
        visible: card.form === MilestoneContributorsCardViewModel.Content
        spacing: 0
        Item {
            Layout.fillWidth: true
            implicitHeight: headArea.implicitHeight + 32
            ColumnLayout {
                id: headArea
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    MaterialIcon { icon: Icons.group; size: 20; color: Theme.primary }
                    Label { Layout.fillWidth: true; text: "Team Activity"; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.onSurface }
                    MaterialIcon { objectName: "contributors.chevron"; icon: card.expanded ? Icons.expandLess : Icons.expandMore; size: 24 }
                }
                Row {
                    spacing: 8
                    Repeater {
                        model: [
                            { key: "builders", icon: Icons.code, text: card.viewModel.buildersText, color: "positive", bordered: false },
                            { key: "shadow", icon: Icons[card.viewModel.shadowIcon], text: card.viewModel.shadowText,
                              color: card.viewModel.shadowColor, bordered: card.viewModel.shadowBordered }
                        ]
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            objectName: "contributors.chip." + modelData.key
                            radius: 12
                            color: card.bg(modelData.color)
                            border.width: modelData.bordered ? 1 : 0
                            border.color: card.fg(modelData.color)
                            implicitWidth: chipRow.implicitWidth + 16
                            implicitHeight: chipRow.implicitHeight + 8
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 4
                                MaterialIcon { icon: chip.modelData.icon; size: 14; color: card.fg(chip.modelData.color) }
                                Label {
                                    objectName: "contributors.chip." + chip.modelData.key + ".text"
                                    textFormat: Text.PlainText
                                    text: chip.modelData.text
                                    font.pixelSize: 12; font.weight: Font.Medium
                                    color: card.fg(chip.modelData.color)
                                }
                            }
                        }
                    }
                }
            }
            TapArea {
                ringInside: true
                objectName: "contributors.toggle"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // A toggle, said to be expanded or collapsed, that is on while the contributors show,
                // named with what the chips say.
                Accessible.name: "Team Activity" + (card.viewModel.buildersText !== "" ? ", " + card.viewModel.buildersText : "")
                    + (card.viewModel.shadowText !== "" ? ", " + card.viewModel.shadowText : "")
                Accessible.checkable: true
                Accessible.checked: card.expanded
                Accessible.description: card.expanded ? "Expanded" : "Collapsed"
                onClicked: card.viewModel.toggle()
            }
        }
        ColumnLayout {
            objectName: "contributors.list"
            Layout.fillWidth: true
            visible: opacity > 0
            opacity: card.expanded ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Layout.preferredHeight: card.expanded ? implicitHeight : 0
            spacing: 0
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
            Repeater {
                model: card.viewModel.rows
                delegate: ContributorRow {
                    required property int index
                    Layout.fillWidth: true
                    namePrefix: "contributors.row." + index
                    cardView: card
                }
            }
            Item { implicitHeight: 8 }
        }
    }
}
