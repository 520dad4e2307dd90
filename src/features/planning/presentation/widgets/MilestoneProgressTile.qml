// The milestone card of the milestone list and the cockpit: a risk banner when the milestone is
// in trouble, then the ring, title, date line, progress line and compact capacity indicator as
// one tap target. What most tiles do not show (the banner and border, the blocked count, the scope
// badges, the capacity indicator) is only made for the tiles that show it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: tile

    // Kept alive by the tile as long as it shows it: a list may let a tile go before its item.
    required property MilestoneProgressTileViewModel viewModel
    property string namePrefix: "milestoneTile"

    readonly property int alert: viewModel.alert

    onViewModelChanged: ViewModelLifetime.keepFor(viewModel, tile)
    Component.onCompleted: ViewModelLifetime.keepFor(viewModel, tile)

    objectName: namePrefix
    implicitWidth: 400
    // The column's own height comes only when it is positioned, a polish later; a list would make
    // far more tiles than it shows for the frame in which they all seem empty.
    implicitHeight: banner.height + main.height

    // One shallow hover watch per tile; the capacity chip watches its own hover only under it.
    HoverHandler { id: pointer }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 12
        color: Theme.surfaceContainerLow

        ComponentHost {
            id: banner
            active: tile.alert !== MilestoneProgressTileViewModel.None
            width: parent.width
            sourceComponent: Rectangle {
                objectName: tile.namePrefix + ".banner"
                height: bannerRow.implicitHeight + 20
                radius: 12
                color: tile.alert === MilestoneProgressTileViewModel.Critical ? Theme.error : Theme.caution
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
                    MaterialIcon {
                        size: 18
                        icon: tile.alert === MilestoneProgressTileViewModel.Critical ? Icons.warning : Icons.infoOutline
                        color: Theme.textOn(Theme.onAlert, tile.alert === MilestoneProgressTileViewModel.Critical ? Theme.error : Theme.caution)
                    }
                    Label {
                        objectName: tile.namePrefix + ".bannerText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: tile.viewModel.bannerText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.textOn(Theme.onAlert, tile.alert === MilestoneProgressTileViewModel.Critical ? Theme.error : Theme.caution)
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Item {
            id: main
            objectName: tile.namePrefix + ".main"
            y: banner.height
            width: parent.width
            height: mainRow.implicitHeight + 32

            TapArea {
                ringInside: true
                ringRadius: 12
                objectName: tile.namePrefix + ".tap"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: tile.viewModel.tap()
                Accessible.name: tile.viewModel.summary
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
                    progress: tile.viewModel.progress
                    label: tile.viewModel.progressLabel
                    ringColor: Theme.tone.of(tile.viewModel.ringColor)
                }
                ColumnLayout {
                    Layout.leftMargin: 16
                    Layout.fillWidth: true
                    spacing: 0

                    Label {
                        objectName: tile.namePrefix + ".title"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: tile.viewModel.title
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    RowLayout {
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        spacing: 4
                        MaterialIcon {
                            size: 14
                            icon: Icons.calendarToday
                            color: dateText.color
                        }
                        Label {
                            id: dateText
                            objectName: tile.namePrefix + ".date"
                            Layout.fillWidth: commitText.text === ""
                            textFormat: Text.PlainText
                            text: tile.viewModel.dateText
                            font.pixelSize: 12
                            color: Theme.textOn(Theme.tone.of(tile.viewModel.dateColor), Theme.surfaceContainerLow)
                            elide: Text.ElideRight
                        }
                        Label {
                            id: commitText
                            objectName: tile.namePrefix + ".commitDate"
                            visible: text !== ""
                            Layout.leftMargin: 8
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: tile.viewModel.commitDateText
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                    Flow {
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            objectName: tile.namePrefix + ".must"
                            textFormat: Text.PlainText
                            text: tile.viewModel.mustText
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            objectName: tile.namePrefix + ".points"
                            visible: text !== ""
                            textFormat: Text.PlainText
                            text: tile.viewModel.pointsText
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                        ComponentHost {
                            active: tile.viewModel.showBlocked
                            visible: active
                            sourceComponent: Row {
                                objectName: tile.namePrefix + ".blocked"
                                spacing: 2
                                MaterialIcon {
                                    size: 14
                                    icon: Icons.block
                                    color: Theme.caution
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: String(tile.viewModel.blockedCount)
                                    font.pixelSize: 12
                                    color: Theme.textOn(Theme.caution, Theme.surfaceContainerLow)
                                }
                            }
                        }
                        ComponentHost {
                            active: tile.viewModel.showCreep
                            visible: active
                            sourceComponent: ScopeBadge {
                                objectName: tile.namePrefix + ".creep"
                                text: tile.viewModel.creepText
                                foreground: Theme.tone.of(tile.viewModel.badgeForeground(tile.viewModel.creepPalette))
                                background: Theme.tone.of(tile.viewModel.badgeBackground(tile.viewModel.creepPalette))
                            }
                        }
                        ComponentHost {
                            active: tile.viewModel.showReduction
                            visible: active
                            sourceComponent: ScopeBadge {
                                objectName: tile.namePrefix + ".reduction"
                                reduction: true
                                text: tile.viewModel.reductionText
                                foreground: Theme.tone.of(tile.viewModel.badgeForeground("info"))
                                background: Theme.tone.of(tile.viewModel.badgeBackground("info"))
                            }
                        }
                    }
                    ComponentHost {
                        id: capacity
                        Layout.topMargin: 6
                        // Made only for a tile with an indicator; the tile's indicator stays for its life.
                        active: tile.viewModel.capacity !== null
                        visible: item !== null && tile.viewModel.capacity.form !== MilestoneCapacityViewModel.Nothing
                        sourceComponent: MilestoneCapacityIndicator {
                            namePrefix: tile.namePrefix + ".capacity"
                            pointerNear: pointer.hovered
                            viewModel: tile.viewModel.capacity
                        }
                    }
                }
                MaterialIcon {
                    Layout.leftMargin: 8
                    size: 24
                    icon: Icons.chevronRight
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
    // The border above the banner, so that the banner does not hide it.
    ComponentHost {
        anchors.fill: parent
        active: tile.alert !== MilestoneProgressTileViewModel.None
        sourceComponent: Rectangle {
            objectName: tile.namePrefix + ".border"
            radius: 12
            color: "transparent"
            border.width: 2
            border.color: tile.alert === MilestoneProgressTileViewModel.Critical ? Theme.error : Theme.caution
        }
    }
}
