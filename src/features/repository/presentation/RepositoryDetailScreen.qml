// One repository: its identity and sync state, overall health, activity, ownership and the four
// health dimensions with their evidence.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property RepositoryDetailViewModel viewModel
    readonly property int state: viewModel.state

    objectName: "repository"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }
    header: ToolBar {
        height: 64
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            IconButton { objectName: "repository.back"; font.pixelSize: 24; text: Icons.arrowBack; tip: "Back"; onClicked: screen.viewModel.back() }
            Label {
                objectName: "repository.title"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: screen.viewModel.title
                font.pixelSize: 22
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "repository.openOnGitHub"
                visible: screen.viewModel.canOpenOnGitHub
                text: Icons.openInNew
                tip: "Open on GitHub"
                onClicked: screen.viewModel.openOnGitHub()
            }
        }
    }

    BusyIndicator { anchors.centerIn: parent; visible: screen.state === RepositoryDetailViewModel.State.Loading; running: visible }
    ColumnLayout {
        anchors.centerIn: parent
        visible: screen.state === RepositoryDetailViewModel.State.Error
        spacing: 16
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; size: 64; icon: Icons.errorOutline; color: Theme.error }
        SelectableText { objectName: "repository.error"; text: screen.viewModel.errorText }
    }
    Label {
        objectName: "repository.notFound"
        anchors.centerIn: parent
        visible: screen.state === RepositoryDetailViewModel.State.NotFound
        text: "Repository not found"
        color: Theme.onSurface
    }

    ScrollView {
        anchors.fill: parent
        visible: screen.state === RepositoryDetailViewModel.State.Data
        contentWidth: availableWidth
        ColumnLayout {
            x: 16
            width: parent.width - 32
            spacing: 0

            // Header
            Card {
                Layout.fillWidth: true
                Layout.topMargin: 16
                ColumnLayout {
                    id: headerColumn
                    anchors.fill: parent
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            SelectableText {
                                objectName: "repository.fullName"
                                Layout.fillWidth: true
                                wrapMode: TextEdit.Wrap
                                text: screen.viewModel.fullName
                                font.pixelSize: 22
                                font.weight: Font.Bold
                            }
                            SelectableText {
                                objectName: "repository.url"
                                Layout.fillWidth: true
                                wrapMode: TextEdit.WrapAnywhere
                                text: screen.viewModel.url
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }
                        Rectangle {
                            id: badge
                            objectName: "repository.syncStatus"
                            Layout.alignment: Qt.AlignTop
                            readonly property color tint: {
                                switch (screen.viewModel.syncStatusName) {
                                case "syncing": return Theme.primary
                                case "synced": return Theme.positive
                                case "error": return Theme.error
                                default: return Theme.outline
                                }
                            }
                            // The status colour at a tone that reads on its pale pill.
                            readonly property color ink: Theme.textOn(tint, Qt.rgba(tint.r, tint.g, tint.b, 25 / 255), Theme.surfaceContainerLow)
                            implicitWidth: badgeRow.implicitWidth + 24
                            implicitHeight: badgeRow.implicitHeight + 12
                            radius: 16
                            color: Qt.rgba(tint.r, tint.g, tint.b, 25 / 255)
                            Row {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 6
                                MaterialIcon {
                                    size: 16; color: badge.ink
                                    icon: {
                                        switch (screen.viewModel.syncStatusName) {
                                        case "pending": return Icons.schedule
                                        case "syncing": return Icons.sync
                                        case "synced": return Icons.checkCircle
                                        case "error": return Icons.error
                                        default: return ""
                                        }
                                    }
                                }
                                Label {
                                    objectName: "repository.syncStatus.text"
                                    textFormat: Text.PlainText
                                    text: screen.viewModel.syncStatusText
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: badge.ink
                                }
                            }
                        }
                    }
                    SelectableText {
                        objectName: "repository.syncError"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: text !== ""
                        wrapMode: TextEdit.Wrap
                        text: screen.viewModel.syncErrorText
                        font.pixelSize: 12
                        color: Theme.error
                    }
                    SelectableText {
                        objectName: "repository.syncErrorDetails"
                        Layout.fillWidth: true
                        visible: text !== ""
                        // The error's own text holds addresses without spaces: break anywhere.
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        text: screen.viewModel.syncErrorDetails
                        font.pixelSize: 11
                        color: Theme.onSurfaceVariant
                    }
                    Row {
                        Layout.topMargin: 16
                        spacing: 8
                        Repeater {
                            model: [
                                { icon: Icons.callSplit, text: screen.viewModel.defaultBranch, key: "branch" },
                                { icon: Icons.update, text: screen.viewModel.syncedText, key: "synced" }
                            ]
                            delegate: Rectangle {
                                id: chip
                                required property var modelData
                                objectName: "repository.chip." + modelData.key
                                visible: modelData.text !== ""
                                width: chipRow.implicitWidth + 20
                                height: chipRow.implicitHeight + 8
                                radius: 12
                                color: Theme.surfaceContainerHighest
                                Row {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 6
                                    MaterialIcon { size: 14; icon: chip.modelData.icon; color: Theme.onSurfaceVariant }
                                    Label {
                                        objectName: "repository.chip." + chip.modelData.key + ".text"
                                        textFormat: Text.PlainText
                                        text: chip.modelData.text
                                        font.pixelSize: 12
                                        color: Theme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Overall health
            Rectangle {
                id: healthCard
                objectName: "repository.health"
                Layout.fillWidth: true
                Layout.topMargin: 24
                readonly property int hs: screen.viewModel.healthState
                implicitHeight: (hs === RepositoryDetailViewModel.HealthState.Data ? overall.implicitHeight + 40 : placeholder.implicitHeight + 48)
                radius: Theme.cardRadius
                color: hs === RepositoryDetailViewModel.HealthState.Data
                       ? Qt.rgba(Theme.primaryContainer.r, Theme.primaryContainer.g, Theme.primaryContainer.b, 75 / 255)
                       : Theme.surfaceContainerLow
                border.color: Theme.cardBorder
                border.width: Theme.cardBorderWidth
                RowLayout {
                    id: overall
                    visible: healthCard.hs === RepositoryDetailViewModel.HealthState.Data
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 24
                    HealthIndicator {
                        objectName: "repository.health"
                        size: 72
                        score: screen.viewModel.overallScore
                        showLabel: true
                        label: "Overall Health"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label { text: "Overall Health"; font.pixelSize: 16; font.weight: Font.Bold; color: Theme.onSurface }
                        Label {
                            objectName: "repository.levelMessage"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: screen.viewModel.levelMessage
                            font.pixelSize: 14
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            Layout.topMargin: 4
                            textFormat: Text.PlainText
                            text: screen.viewModel.lastCalculatedText
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
                ColumnLayout {
                    id: placeholder
                    visible: healthCard.hs !== RepositoryDetailViewModel.HealthState.Data
                    anchors.centerIn: parent
                    spacing: 4
                    // 16 below the spinner and 12 below the icon, 4 between the texts.
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 12
                        visible: healthCard.hs === RepositoryDetailViewModel.HealthState.Loading
                        running: visible
                    }
                    MaterialIcon {
                        objectName: "repository.health.icon"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 8
                        visible: healthCard.hs === RepositoryDetailViewModel.HealthState.None
                        size: 48
                        icon: Icons.analytics
                        color: Theme.onSurfaceVariant
                    }
                    Label {
                        objectName: "repository.health.placeholder"
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: healthCard.hs === RepositoryDetailViewModel.HealthState.Loading ? "Loading health data..." : "No health data yet"
                        font.pixelSize: healthCard.hs === RepositoryDetailViewModel.HealthState.Loading ? 14 : 16
                        color: healthCard.hs === RepositoryDetailViewModel.HealthState.Loading ? Theme.onSurfaceVariant : Theme.onSurface
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        visible: healthCard.hs === RepositoryDetailViewModel.HealthState.None
                        text: "Sync this repository to calculate health scores"
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            ActivityTimeline { Layout.fillWidth: true; Layout.topMargin: 24; model: screen.viewModel.activity }
            ContributorChart { Layout.fillWidth: true; Layout.topMargin: 16; model: screen.viewModel.contributors }

            Label { Layout.topMargin: 24; text: "Health Dimensions"; font.pixelSize: 16; font.weight: Font.Bold; color: Theme.onSurface }
            // Always the four dimensions: the cards stay (open or folded) while their scores change.
            Repeater {
                model: screen.viewModel.dimensions
                delegate: HealthDimensionCard {
                    Layout.fillWidth: true
                    Layout.topMargin: index === 0 ? 12 : 0
                    Layout.bottomMargin: 8
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
