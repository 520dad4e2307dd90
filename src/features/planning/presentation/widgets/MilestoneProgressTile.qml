// The milestone card of the milestone list and the cockpit: a risk banner when the milestone is
// in trouble, then the ring, title, date line, progress line and compact capacity indicator as
// one tap target.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../../../../shared/widgets"

Item {
    id: tile

    property QtObject viewModel
    property string namePrefix: "milestoneTile"

    readonly property string alert: viewModel?.alert ?? "none"
    readonly property color orange: "#FFFF9800"

    function tone(t) { return t && t[0] === "#" ? t : (theme[t] ?? theme.onSurfaceVariant) }

    objectName: namePrefix
    implicitWidth: 400
    implicitHeight: column.implicitHeight

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 12
        color: theme.surfaceContainerLow
        clip: true

        Column {
            id: column
            width: parent.width

            Rectangle {
                objectName: tile.namePrefix + ".banner"
                visible: tile.alert !== "none"
                width: parent.width
                height: bannerRow.implicitHeight + 20
                radius: 12
                color: tile.alert === "critical" ? theme.error : tile.orange
                // Square lower corners: only the card's top is rounded.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 12
                    color: parent.color
                }
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 8
                    Label {
                        font.family: "Material Icons"
                        font.pixelSize: 18
                        textFormat: Text.PlainText
                        text: tile.alert === "critical" ? "\ue002" : "\ue88f"
                        color: theme.textOn("#FFFFFFFF", tile.alert === "critical" ? theme.error : tile.orange)
                    }
                    Label {
                        objectName: tile.namePrefix + ".bannerText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: tile.viewModel?.bannerText ?? ""
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: theme.textOn("#FFFFFFFF", tile.alert === "critical" ? theme.error : tile.orange)
                        elide: Text.ElideRight
                    }
                }
            }

            Item {
                id: main
                objectName: tile.namePrefix + ".main"
                width: parent.width
                height: mainRow.implicitHeight + 32

                TapArea {
                    ringInside: true
                    ringRadius: 12
                    objectName: tile.namePrefix + ".tap"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tile.viewModel?.tap()
                }
                RowLayout {
                    id: mainRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 0

                    MilestoneProgressRing {
                        namePrefix: tile.namePrefix + ".ring"
                        Layout.alignment: Qt.AlignTop
                        size: 60
                        strokeWidth: 6
                        progress: tile.viewModel?.progress ?? 0
                        label: tile.viewModel?.progressLabel ?? "0%"
                        ringColor: tile.tone(tile.viewModel?.ringColor ?? "primary")
                    }
                    Item { implicitWidth: 16 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        Label {
                            objectName: tile.namePrefix + ".title"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: tile.viewModel?.title ?? ""
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: theme.onSurface
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Item { implicitHeight: 4 }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                font.family: "Material Icons"
                                font.pixelSize: 14
                                text: "\ue935"
                                color: dateText.color
                            }
                            Label {
                                id: dateText
                                objectName: tile.namePrefix + ".date"
                                Layout.fillWidth: commitText.text === ""
                                textFormat: Text.PlainText
                                text: tile.viewModel?.dateText ?? ""
                                font.pixelSize: 12
                                color: theme.textOn(tile.tone(tile.viewModel?.dateColor ?? "onSurfaceVariant"), theme.surfaceContainerLow)
                                elide: Text.ElideRight
                            }
                            Label {
                                id: commitText
                                objectName: tile.namePrefix + ".commitDate"
                                visible: text !== ""
                                Layout.leftMargin: 8
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: tile.viewModel?.commitDateText ?? ""
                                font.pixelSize: 12
                                color: theme.onSurfaceVariant
                            }
                        }
                        Item { implicitHeight: 4 }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                objectName: tile.namePrefix + ".must"
                                textFormat: Text.PlainText
                                text: tile.viewModel?.mustText ?? ""
                                font.pixelSize: 12
                                color: theme.onSurfaceVariant
                            }
                            Label {
                                objectName: tile.namePrefix + ".points"
                                visible: text !== ""
                                textFormat: Text.PlainText
                                text: tile.viewModel?.pointsText ?? ""
                                font.pixelSize: 12
                                color: theme.onSurfaceVariant
                            }
                            Row {
                                objectName: tile.namePrefix + ".blocked"
                                visible: (tile.viewModel?.blockedCount ?? 0) > 0
                                spacing: 2
                                Label {
                                    font.family: "Material Icons"
                                    font.pixelSize: 14
                                    text: "\ue14b"
                                    color: tile.orange
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: String(tile.viewModel?.blockedCount ?? 0)
                                    font.pixelSize: 12
                                    color: theme.textOn(tile.orange, theme.surfaceContainerLow)
                                }
                            }
                            ScopeBadge {
                                objectName: tile.namePrefix + ".creep"
                                visible: tile.viewModel?.showCreep ?? false
                                text: tile.viewModel?.creepText ?? ""
                                foreground: tile.viewModel?.badgeForeground(tile.viewModel.creepPalette, theme.dark) ?? "transparent"
                                background: tile.viewModel?.badgeBackground(tile.viewModel.creepPalette, theme.dark) ?? "transparent"
                            }
                            ScopeBadge {
                                objectName: tile.namePrefix + ".reduction"
                                visible: tile.viewModel?.showReduction ?? false
                                reduction: true
                                text: tile.viewModel?.reductionText ?? ""
                                foreground: tile.viewModel?.badgeForeground("blue", theme.dark) ?? "transparent"
                                background: tile.viewModel?.badgeBackground("blue", theme.dark) ?? "transparent"
                            }
                        }
                        Item {
                            visible: capacity.visible
                            implicitHeight: 6
                        }
                        MilestoneCapacityIndicator {
                            id: capacity
                            namePrefix: tile.namePrefix + ".capacity"
                            visible: tile.viewModel?.capacity != null && form !== "nothing"
                            viewModel: tile.viewModel?.capacity ?? null
                        }
                    }
                    Item { implicitWidth: 8 }
                    Label {
                        font.family: "Material Icons"
                        font.pixelSize: 24
                        text: "\ue5cc"
                        color: theme.onSurfaceVariant
                    }
                }
            }
        }
    }
    // The border above the banner, so that the banner does not hide it.
    Rectangle {
        objectName: tile.namePrefix + ".border"
        anchors.fill: parent
        radius: 12
        color: "transparent"
        visible: tile.alert !== "none"
        border.width: 2
        border.color: tile.alert === "critical" ? theme.error : tile.orange
    }
}
