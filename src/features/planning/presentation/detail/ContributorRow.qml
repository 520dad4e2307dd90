// One contributor of the milestone: avatar, login with role and blocker badges, counts, and the
// share of commits in their activity.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: item

    // The row: the contributor list's roles (colours are theme role names).
    required property string login
    required property string avatarUrl
    required property string letter
    required property string roleLabel
    required property string roleIcon
    required property string roleColor
    required property string roleTooltip
    required property bool blocker
    required property string commitsText
    required property bool noCommits
    required property string discussionsText
    required property string issuesText
    required property real ratio
    required property string percentText
    required property string ratioColor
    required property string ratioTooltip
    property string namePrefix: "contributorRow"
    // The card that holds the row, for its chip colours: typed as the card, the two files would
    // depend on each other, which QML refuses. The colours are theme role names.
    property Item cardView

    function fg(c) { return cardView ? cardView.fg(c) : Theme.tone.of(c) } // qmllint disable type
    function bg(c) { return cardView ? cardView.bg(c) : "transparent" } // qmllint disable type

    objectName: namePrefix
    implicitHeight: layout.implicitHeight + 16

    RowLayout {
        id: layout
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 12

        Rectangle {
            objectName: item.namePrefix + ".avatar"
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: Theme.primaryContainer
            clip: true
            Label {
                objectName: item.namePrefix + ".letter"
                anchors.centerIn: parent
                visible: avatar.status !== Image.Ready
                textFormat: Text.PlainText
                text: item.letter
                font.pixelSize: 14; font.weight: Font.DemiBold
                color: Theme.onPrimaryContainer
            }
            Image {
                id: avatar
                anchors.fill: parent
                sourceSize.width: width
                sourceSize.height: height
                source: item.avatarUrl
                visible: status === Image.Ready
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    objectName: item.namePrefix + ".login"
                    // Takes what the chips leave, and no more than it needs (whole pixels: a width
                    // rounded below the text's own elides it).
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    textFormat: Text.PlainText
                    text: item.login
                    font.pixelSize: 14; font.weight: Font.Medium
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: item.namePrefix + ".role"
                    radius: 8
                    color: item.bg(item.roleColor)
                    implicitWidth: roleRow.implicitWidth + 10
                    implicitHeight: roleRow.implicitHeight + 4
                    Row {
                        id: roleRow
                        anchors.centerIn: parent
                        spacing: 3
                        MaterialIcon { iconName: item.roleIcon; size: 12; color: item.fg(item.roleColor) }
                        Label {
                            objectName: item.namePrefix + ".role.text"
                            textFormat: Text.PlainText
                            text: item.roleLabel
                            font.pixelSize: 10; font.weight: Font.DemiBold
                            color: item.fg(item.roleColor)
                        }
                    }
                    HoverHandler { id: roleHover }
                    PlainToolTip { visible: roleHover.hovered; text: item.roleTooltip }
                }
                Rectangle {
                    objectName: item.namePrefix + ".blocker"
                    visible: item.blocker
                    radius: 8
                    color: item.bg("blocker")
                    implicitWidth: 22
                    implicitHeight: 18
                    MaterialIcon { anchors.centerIn: parent; icon: Icons.panTool; size: 12; color: item.fg("blocker") }
                    HoverHandler { id: blockerHover }
                    PlainToolTip { visible: blockerHover.hovered; text: "Frequently requests changes" }
                }
                Item { Layout.fillWidth: true }
            }
            Row {
                Label {
                    objectName: item.namePrefix + ".commits"
                    textFormat: Text.PlainText
                    text: item.commitsText
                    font.pixelSize: 12
                    font.weight: item.noCommits ? Font.Normal : Font.Medium
                    color: item.noCommits ? Theme.error : Theme.onSurface
                }
                Label {
                    objectName: item.namePrefix + ".discussions"
                    textFormat: Text.PlainText
                    text: item.discussionsText + item.issuesText
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }
        Item {
            id: ratioBox
            objectName: item.namePrefix + ".ratio"
            implicitWidth: 44
            implicitHeight: ratioColumn.implicitHeight
            readonly property color tint: item.fg(item.ratioColor)
            Column {
                id: ratioColumn
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 2
                Label {
                    objectName: item.namePrefix + ".ratio.text"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: item.percentText
                    font.pixelSize: 13; font.bold: true
                    color: ratioBox.tint
                }
                Rectangle {
                    width: 36
                    height: 3
                    radius: 1.5
                    color: Theme.surfaceContainerHighest
                    Rectangle {
                        width: parent.width * item.ratio
                        height: parent.height
                        radius: 1.5
                        color: ratioBox.tint
                    }
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "code"
                    font.pixelSize: 9
                    color: Theme.onSurfaceVariant
                }
            }
            HoverHandler { id: ratioHover }
            PlainToolTip { visible: ratioHover.hovered; text: item.ratioTooltip }
        }
    }
}
