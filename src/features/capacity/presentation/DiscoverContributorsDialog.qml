// The contributors found in issue activity who are not yet on the team, to pick from.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../../../shared/widgets"

ModalDialog {
    id: dialog
    property QtObject model

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    onModelChanged: model !== null ? open() : close()
    onClosed: Qt.callLater(function() { if (dialog.model !== null) dialog.rejected() })
    title: model?.title ?? ""

    contentItem: Item {
        implicitWidth: 400
        implicitHeight: 400

        ColumnLayout {
            anchors.fill: parent
            visible: dialog.model?.hasNewContributors ?? false
            spacing: 8
            Label { objectName: "discovery.found"; textFormat: Text.PlainText; text: dialog.model?.foundText ?? ""; color: theme.onSurface }
            RowLayout {
                TextButton { objectName: "discovery.selectAll"; text: "Select All"; onClicked: dialog.model.selectAll() }
                TextButton { objectName: "discovery.selectNone"; text: "Select None"; onClicked: dialog.model.selectNone() }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: theme.outlineVariant }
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
                        checked: (dialog.model?.selectedLogins ?? []).indexOf(modelData.login) >= 0
                        onToggled: dialog.model.setSelected(modelData.login, checked)
                    }
                    Rectangle {
                        Layout.preferredWidth: 36; Layout.preferredHeight: 36; radius: 18
                        color: theme.primaryContainer
                        clip: true
                        Label { anchors.centerIn: parent; visible: img.status !== Image.Ready; textFormat: Text.PlainText; text: modelData.initial; color: theme.onPrimaryContainer }
                        Image { id: img; anchors.fill: parent; sourceSize: Qt.size(width, height); source: modelData.avatarUrl; visible: status === Image.Ready }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { objectName: "discovery.login" + index; Layout.fillWidth: true; elide: Text.ElideRight; textFormat: Text.PlainText; text: modelData.title; color: theme.onSurface; font.pixelSize: 15 }
                        Label { textFormat: Text.PlainText; text: modelData.activity; color: theme.onSurfaceVariant }
                        RowLayout {
                            Label { textFormat: Text.PlainText; text: modelData.fte; color: theme.onSurfaceVariant }
                            ConfidenceBadge {
                                text: modelData.confidenceText
                                fill: dialog.model?.badgeBackground(modelData.confidence, theme.dark) ?? "transparent"
                                ink: dialog.model?.badgeForeground(modelData.confidence, theme.dark) ?? "black"
                            }
                        }
                    }
                }
            }
        }
        ColumnLayout {
            anchors.centerIn: parent
            visible: !(dialog.model?.hasNewContributors ?? true)
            Text { Layout.alignment: Qt.AlignHCenter; font.family: "Material Icons"; font.pixelSize: 48; text: "\ue86c"; color: "#4CAF50" }
            Label { objectName: "discovery.allOnTeam"; textFormat: Text.PlainText; text: dialog.model?.allOnTeamText ?? ""; color: theme.onSurface }
        }
    }
    footer: DialogButtons {
        TextButton { objectName: "discovery.cancel"; text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        FilledButton {
            objectName: "discovery.add"
            visible: dialog.model?.hasNewContributors ?? false
            text: dialog.model?.addText ?? ""
            enabled: dialog.model?.canAdd ?? false
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
