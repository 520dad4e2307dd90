// The contributors found in issue activity who are not yet on the team, to pick from.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ModalDialog {
    id: dialog
    property DiscoverContributorsModel model

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    onModelChanged: model !== null ? open() : close()
    // Qt 6.4's type information lacks Qt.callLater's signature.
    onClosed: Qt.callLater(function() { if (dialog.model !== null) dialog.rejected() }) // qmllint disable type
    title: model?.title ?? ""

    contentItem: Item {
        implicitWidth: 400
        implicitHeight: 400

        ColumnLayout {
            anchors.fill: parent
            visible: dialog.model?.hasNewContributors ?? false
            spacing: 8
            Label { objectName: "discovery.found"; textFormat: Text.PlainText; text: dialog.model?.foundText ?? ""; color: Theme.onSurface }
            RowLayout {
                TextButton { objectName: "discovery.selectAll"; text: "Select All"; onClicked: dialog.model.selectAll() }
                TextButton { objectName: "discovery.selectNone"; text: "Select None"; onClicked: dialog.model.selectNone() }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: dialog.model?.rows ?? []
                delegate: RowLayout {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    spacing: 8
                    PlainCheckBox {
                        objectName: "discovery.check" + index
                        // The name beside it says whom it picks.
                        Accessible.name: modelData.title
                        checked: (dialog.model?.selectedLogins ?? []).indexOf(modelData.login) >= 0
                        onToggled: dialog.model.setSelected(modelData.login, checked)
                    }
                    Rectangle {
                        Layout.preferredWidth: 36; Layout.preferredHeight: 36; radius: 18
                        color: Theme.primaryContainer
                        clip: true
                        Label {
                            anchors.centerIn: parent
                            visible: img.status !== Image.Ready
                            textFormat: Text.PlainText
                            text: modelData.initial
                            color: Theme.onPrimaryContainer
                        }
                        Image {
                            id: img
                            anchors.fill: parent
                            sourceSize.width: width
                            sourceSize.height: height
                            source: modelData.avatarUrl
                            visible: status === Image.Ready
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "discovery.login" + index
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: modelData.title
                            color: Theme.onSurface
                            font.pixelSize: 15
                        }
                        Label { textFormat: Text.PlainText; text: modelData.activity; color: Theme.onSurfaceVariant }
                        RowLayout {
                            Label { textFormat: Text.PlainText; text: modelData.fte; color: Theme.onSurfaceVariant }
                            ConfidenceBadge {
                                text: modelData.confidenceText
                                fill: dialog.model?.badgeBackground(modelData.confidence, Theme.dark) ?? "transparent"
                                ink: dialog.model?.badgeForeground(modelData.confidence, Theme.dark) ?? "black"
                            }
                        }
                    }
                }
            }
        }
        ColumnLayout {
            anchors.centerIn: parent
            visible: !(dialog.model?.hasNewContributors ?? true)
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; size: 48; icon: Icons.checkCircle; color: Theme.positive }
            Label { objectName: "discovery.allOnTeam"; textFormat: Text.PlainText; text: dialog.model?.allOnTeamText ?? ""; color: Theme.onSurface }
        }
    }
    footer: DialogButtons {
        TextButton { objectName: "discovery.cancel"; text: "Cancel"; onClicked: dialog.reject() }
        FilledButton {
            objectName: "discovery.add"
            visible: dialog.model?.hasNewContributors ?? false
            text: dialog.model?.addText ?? ""
            enabled: dialog.model?.canAdd ?? false
            onClicked: dialog.accept()
        }
    }
}
