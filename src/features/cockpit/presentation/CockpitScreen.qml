// The cockpit: the selected workspace's last sync, the sync progress, the milestone focus section
// and the repository tiles, or the welcome view while there is no workspace.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property CockpitViewModel viewModel
    readonly property int body: viewModel.body

    objectName: "cockpit"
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
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 0
            Rectangle {
                objectName: "cockpit.demoBadge"
                visible: screen.viewModel.showDemoBadge
                Layout.rightMargin: 8
                radius: 4
                color: Theme.tertiary
                implicitWidth: badge.implicitWidth + 12
                implicitHeight: badge.implicitHeight + 4
                Label { id: badge; anchors.centerIn: parent; text: "DEMO"; font.pixelSize: 11; font.bold: true; color: Theme.onTertiary }
            }
            Label { objectName: "cockpit.title"; textFormat: Text.PlainText; text: screen.viewModel.title; font.pixelSize: 22; color: Theme.onSurface }
            Item { Layout.fillWidth: true }
            Item {
                objectName: "cockpit.syncing"
                visible: screen.viewModel.hasWorkspace && screen.viewModel.isSyncing
                implicitWidth: 52
                implicitHeight: 20
                ProgressSpinner { anchors.centerIn: parent; width: 20; height: 20; running: parent.visible; color: Theme.primary }
            }
            IconButton {
                objectName: "cockpit.sync"
                visible: screen.viewModel.hasWorkspace && !screen.viewModel.isSyncing
                font.pixelSize: 24
                text: Icons.refresh
                tip: "Sync repositories"
                onClicked: screen.viewModel.startSync()
            }
        }
    }

    LoadingIndicator {
        objectName: "cockpit.loading"
        anchors.centerIn: parent
        visible: screen.body === CockpitViewModel.Loading || screen.body === CockpitViewModel.Selecting || screen.body === CockpitViewModel.RepositoriesLoading
    }

    // Each state, the content too, is made only while it is shown.
    ComponentHost {
        anchors.centerIn: parent
        active: screen.body === CockpitViewModel.Error
        visible: active
        sourceComponent: ColumnLayout {
            objectName: "cockpit.error"
            spacing: 16
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; icon: Icons.errorOutline; size: 64; color: Theme.error }
            SelectableText { objectName: "cockpit.errorText"; Layout.alignment: Qt.AlignHCenter; text: screen.viewModel.errorText }
            FilledButton { objectName: "cockpit.retry"; Layout.alignment: Qt.AlignHCenter; text: "Retry"; onClicked: screen.viewModel.retry() }
        }
    }

    SelectableText {
        objectName: "cockpit.repositoriesError"
        anchors.centerIn: parent
        visible: screen.body === CockpitViewModel.RepositoriesError
        text: screen.viewModel.errorText
    }

    ComponentHost {
        anchors.fill: parent
        active: screen.body === CockpitViewModel.Welcome
        visible: active
        sourceComponent: WelcomeView {
            objectName: "cockpit.welcome"
            viewModel: screen.viewModel
        }
    }

    ComponentHost {
        anchors.fill: parent
        active: screen.body === CockpitViewModel.Content
        visible: active
        sourceComponent: ColumnLayout {
            spacing: 0

            DemoBanner {
                objectName: "cockpit.demoBanner"
                Layout.fillWidth: true
                visible: screen.viewModel.showDemoBanner
            }

            ListView {
                id: list
                objectName: "cockpit.list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                // Always scrollable, also when shorter than the window.
                flickableDirection: Flickable.VerticalFlick
                // Tiles scrolled out are reused for those scrolled in, rather than made anew.
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                model: screen.viewModel.repositories
                spacing: 0

                // The keys scroll the page (the window's keyboard navigation), not the current row.
                keyNavigationEnabled: false
                // The header (banner, last sync, focus section) grows and shrinks above the rows.
                HeaderPlace { view: list }
                // A sync started from the app bar shows its banner, wherever the list was scrolled.
                readonly property bool syncing: screen.viewModel.isSyncing
                onSyncingChanged: if (syncing) positionViewAtBeginning()

                ListEnd {
                    view: list
                    ColumnLayout {
                        width: list.width
                        spacing: 0
                        SyncProgressBanner {
                            objectName: "cockpit.syncBanner"
                            Layout.fillWidth: true
                            visible: screen.viewModel.isSyncing
                            stepText: screen.viewModel.bannerStepText
                            countText: screen.viewModel.bannerCountText
                        }
                        RowLayout {
                            Layout.margins: 16
                            spacing: 8
                            MaterialIcon { icon: Icons.update; size: 16 }
                            Label {
                                objectName: "cockpit.lastSync"
                                textFormat: Text.PlainText
                                text: screen.viewModel.lastSyncText
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                            TextButton {
                                objectName: "cockpit.syncNow"
                                visible: screen.viewModel.showSyncNow
                                text: "Sync now"
                                onClicked: screen.viewModel.startSync()
                            }
                        }
                        SyncFailuresCard {
                            objectName: "cockpit.syncFailures"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.bottomMargin: 16
                            visible: summary !== ""
                            summary: screen.viewModel.failureSummary
                            failures: screen.viewModel.failures
                            onRetry: screen.viewModel.startSync()
                        }
                        ComponentHost {
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            // Left out where the cockpit has no focus section (the list benchmark).
                            active: screen.viewModel.focus !== null
                            sourceComponent: MilestoneFocusSection { viewModel: screen.viewModel.focus }
                        }
                        RowLayout {
                            Layout.topMargin: 24
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            spacing: 8
                            Label { text: "Repositories"; font.pixelSize: 16; font.bold: true; color: Theme.onSurface }
                            Rectangle {
                                radius: 8
                                color: Theme.surfaceContainerHighest
                                implicitWidth: countLabel.implicitWidth + 16
                                implicitHeight: countLabel.implicitHeight + 4
                                Label {
                                    id: countLabel
                                    objectName: "cockpit.repositoryCount"
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: screen.viewModel.repositoryCount
                                    font.pixelSize: 11
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                        Item { implicitHeight: 8 }
                        Label {
                            objectName: "cockpit.noRepositories"
                            visible: screen.viewModel.repositoryCount === 0
                            Layout.alignment: Qt.AlignHCenter
                            Layout.margins: 32
                            text: "No repositories in this workspace"
                            font.pixelSize: 16
                            color: Theme.onSurfaceVariant
                        }
                    }
                }

                delegate: Item {
                    id: row
                    required property int index
                    required property string repositoryId
                    required property string name
                    required property string fullName
                    required property string defaultBranch
                    required property int syncStatus
                    required property string syncText
                    required property string syncDot
                    required property bool hasHealth
                    required property real score
                    required property string syncError
                    required property string summary
                    width: list.width
                    height: tile.implicitHeight + 8
                    RepositoryListTile {
                        id: tile
                        objectName: "cockpit.tile." + row.index
                        x: 16
                        width: row.width - 32
                        name: row.name
                        fullName: row.fullName
                        defaultBranch: row.defaultBranch
                        syncStatus: row.syncStatus
                        syncText: row.syncText
                        syncDot: row.syncDot
                        hasHealth: row.hasHealth
                        score: row.score
                        syncError: row.syncError
                        summary: row.summary
                        onTapped: screen.viewModel.openRepository(row.repositoryId)
                    }
                }

                ListEnd { view: list; footer: true; Item { width: list.width; height: 32 } }
            }
        }
    }
}
