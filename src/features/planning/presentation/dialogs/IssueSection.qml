// One list of the issue picker: a header band with icon, title, subtitle and count, one row per
// issue, and, while enabled, the "Add Issue" row.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: section

    property string namePrefix
    property string title
    property string subtitle
    property string icon
    property color accent
    property string countText
    required property SelectedIssueListModel issues
    property bool editable: true

    signal addClicked()
    signal removeClicked(int row)
    signal pointsEdited(int row, string text)

    implicitHeight: column.implicitHeight + 2
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.3)
    clip: true

    ColumnLayout {
        id: column
        x: 1
        y: 1
        width: parent.width - 2
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 8
            color: Qt.rgba(Theme.surfaceContainerHighest.r, Theme.surfaceContainerHighest.g,
                           Theme.surfaceContainerHighest.b, 0.5)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10
                MaterialIcon {
                    size: 18
                    icon: section.icon
                    color: section.accent
                }
                // The texts fill the free width, so that the count ends at the band's end in
                // every section, whatever the length of the title and subtitle.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        objectName: section.namePrefix + ".title"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: section.title
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: section.subtitle
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                }
                Label {
                    objectName: section.namePrefix + ".count"
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    textFormat: Text.PlainText
                    text: section.countText
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Repeater {
            model: section.issues
            delegate: ColumnLayout {
                id: row
                required property int index
                required property string title
                required property string reference
                required property string pointsText
                Layout.fillWidth: true
                spacing: 0
                Rectangle {
                    visible: row.index > 0
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.2)
                }
                IssueListTile {
                    Layout.fillWidth: true
                    namePrefix: section.namePrefix + ".issue" + row.index
                    title: row.title
                    reference: row.reference
                    pointsText: row.pointsText
                    editable: section.editable
                    onPointsEdited: (text) => section.pointsEdited(row.index, text)
                    onRemoveClicked: section.removeClicked(row.index)
                }
            }
        }

        ItemDelegate {
            id: addRow
            objectName: section.namePrefix + ".add"
            background: RowBackground { control: addRow }
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            visible: section.editable
            Layout.fillWidth: true
            implicitHeight: 44
            onClicked: section.addClicked()
            Accessible.role: Accessible.Button
            // Qt's interface would give the control its type's role.
            AccessibleRole.role: Accessible.Button
            Accessible.name: addLabel.text
            Accessible.description: section.title
            Accessible.onPressAction: addRow.clicked()
            contentItem: Row {
                spacing: 6
                Item { width: (parent.width - addIcon.width - addLabel.width - 6) / 2; height: 1 }
                MaterialIcon {
                    id: addIcon
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    icon: Icons.add
                    color: Theme.primary
                }
                Label {
                    id: addLabel
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "Add Issue"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.primary
                }
            }
        }
    }
}
