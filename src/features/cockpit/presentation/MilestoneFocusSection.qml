// The cockpit's milestone block: the workspace health card, the "Milestones" header, and the
// set-up card, the empty state, or the critical risks (or at-risk tile) with the next milestones.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: section

    required property MilestoneFocusViewModel viewModel
    readonly property int block: viewModel.block

    objectName: "focus"
    spacing: 0

    // Each block is made only while it is shown.
    ComponentHost {
        Layout.fillWidth: true
        active: section.viewModel.showHealthCard
        visible: active
        sourceComponent: WorkspaceHealthCard { viewModel: section.viewModel.healthCard }
    }

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "focus.header"
            textFormat: Text.PlainText
            text: "Milestones"
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "focus.viewAll"
            text: "View All"
            onClicked: section.viewModel.viewAll()
        }
    }
    Item { implicitHeight: 8 }

    ComponentHost {
        Layout.fillWidth: true
        active: section.block === MilestoneFocusViewModel.Loading
        visible: active
        sourceComponent: Card {
            objectName: "focus.loading"
            implicitHeight: 36 + 48
            LoadingIndicator { anchors.centerIn: parent }
        }
    }
    ComponentHost {
        Layout.fillWidth: true
        active: section.block === MilestoneFocusViewModel.Error
        visible: active
        sourceComponent: Card {
            Label {
                objectName: "focus.error"
                anchors.fill: parent
                textFormat: Text.PlainText
                text: section.viewModel.errorText
                color: Theme.onSurface
                wrapMode: Text.WordWrap
            }
        }
    }
    ComponentHost {
        Layout.fillWidth: true
        active: section.block === MilestoneFocusViewModel.NoPlanning
        visible: active
        sourceComponent: NoPlanningCard { onTapped: section.viewModel.setUpPlanning() }
    }
    ComponentHost {
        Layout.fillWidth: true
        active: section.block === MilestoneFocusViewModel.NoActive
        visible: active
        sourceComponent: Card {
            objectName: "focus.noActive"
            ColumnLayout {
                id: emptyColumn
                anchors.fill: parent
                spacing: 0
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    size: 48
                    icon: Icons.checkCircleOutline
                    color: Theme.primary
                }
                Item { implicitHeight: 8 }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    textFormat: Text.PlainText
                    text: "No active milestones"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
                Item { implicitHeight: 4 }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    textFormat: Text.PlainText
                    text: "Create milestones in your planning repository"
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    ComponentHost {
        Layout.fillWidth: true
        active: section.block === MilestoneFocusViewModel.Milestones
        visible: active
        sourceComponent: ColumnLayout {
            objectName: "focus.milestones"
            spacing: 0

            CriticalRisksCard {
                visible: section.viewModel.showCriticalRisks
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                countText: section.viewModel.criticalCountText
                riskTitle: section.viewModel.criticalTitle
                detailText: section.viewModel.criticalText
                onTapped: section.viewModel.openCriticalRisk()
            }
            Card {
                objectName: "focus.atRisk"
                visible: section.viewModel.showAtRisk
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                implicitHeight: atRiskRow.implicitHeight + 24
                padding: 0
                color: Qt.rgba(Theme.caution.r, Theme.caution.g, Theme.caution.b, 0.15)
                TapArea {
                    ringRadius: 12
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: section.viewModel.openAtRisk()
                    Accessible.name: atRiskTitle.text
                    Accessible.description: atRiskDetail.text
                }
                RowLayout {
                    id: atRiskRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 16
                    MaterialIcon {
                        size: 24
                        icon: Icons.warning
                        color: Theme.caution
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        // The texts fill the column, so the row has one item that takes the free width.
                        Label {
                            id: atRiskTitle
                            objectName: "focus.atRisk.title"
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: section.viewModel.atRiskText
                            font.pixelSize: 16
                            font.weight: Font.Medium
                            color: Theme.onSurface
                        }
                        Label {
                            id: atRiskDetail
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: "Capacity or timeline concerns detected"
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                    MaterialIcon {
                        size: 24
                        icon: Icons.chevronRight
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            Repeater {
                model: section.viewModel.tiles
                MilestoneProgressTile {
                    required property MilestoneProgressTileViewModel modelData
                    required property int index
                    namePrefix: "focus.tile." + index
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    viewModel: modelData
                }
            }
            TextButton {
                objectName: "focus.more"
                visible: text !== ""
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                text: section.viewModel.moreText
                onClicked: section.viewModel.viewMore()
            }
        }
    }
}
