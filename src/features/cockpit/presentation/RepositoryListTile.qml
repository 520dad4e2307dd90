// One repository of the cockpit: folder box, name, full name, branch chip and sync status, and its
// health ring (or the pending box while no score is stored). Hovering a failed sync's status shows
// why it failed. Tapping runs `tapped`; `summary` names the tile to a screen reader.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: tile

    property string name
    property string fullName
    property string defaultBranch
    property int syncStatus: RepositoryListModel.Pending
    property string syncText
    property string syncDot: "outline"
    // Why the last sync failed: shown as the status's tooltip.
    property string syncError
    property bool hasHealth: false
    property real score: 0
    property string summary
    signal tapped()

    clip: true

    RowLayout {
        width: tile.width - 2 * tile.padding
        spacing: 16
        Rectangle {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 8
            color: Theme.surfaceContainerHighest
            MaterialIcon { anchors.centerIn: parent; icon: Icons.folderOpen; size: 24 }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "tile.name"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.name
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                Layout.topMargin: 2
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.fullName
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            RowLayout {
                Layout.topMargin: 8
                spacing: 8
                Rectangle {
                    radius: 8
                    color: Theme.surfaceContainerHighest
                    implicitWidth: chip.implicitWidth + 16
                    implicitHeight: chip.implicitHeight + 4
                    Row {
                        id: chip
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon { icon: Icons.callSplit; size: 12; anchors.verticalCenter: parent.verticalCenter }
                        Label { textFormat: Text.PlainText; text: tile.defaultBranch; font.pixelSize: 11; color: Theme.onSurfaceVariant }
                    }
                }
                Row {
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8; height: 8; radius: 4
                        color: Theme.tone.of(tile.syncDot)
                    }
                    Label {
                        objectName: "tile.sync"; textFormat: Text.PlainText; text: tile.syncText; font.pixelSize: 11; color: Theme.onSurfaceVariant
                        HoverHandler { id: syncHover; objectName: "tile.syncHover"; enabled: tile.syncError !== "" }
                        PlainToolTip {
                            objectName: "tile.syncError"
                            visible: syncHover.hovered
                            delay: 500
                            maximumWidth: 420
                            text: tile.syncError
                        }
                    }
                }
            }
        }
        HealthIndicator {
            objectName: "tile.health"
            visible: tile.hasHealth
            score: tile.score
            size: 48
        }
        Rectangle {
            objectName: "tile.pending"
            visible: !tile.hasHealth
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 8
            color: Theme.surfaceContainerHighest
            // Waiting for its first scores, syncing, or failed before any were made.
            MaterialIcon {
                objectName: "tile.pendingIcon"
                anchors.centerIn: parent
                size: 20
                icon: tile.syncStatus === RepositoryListModel.Syncing ? Icons.sync
                    : tile.syncStatus === RepositoryListModel.Error ? Icons.errorOutline : Icons.hourglassEmpty
                color: tile.syncStatus === RepositoryListModel.Error ? Theme.error : Theme.onSurfaceVariant
            }
        }
    }
    TapArea {
        objectName: "tile.tap"
        anchors.fill: parent
        anchors.margins: -tile.padding
        ringInside: true
        ringRadius: tile.radius
        onClicked: tile.tapped()
        Accessible.name: tile.summary
    }
}
