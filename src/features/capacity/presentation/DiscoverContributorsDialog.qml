// The contributors found in issue activity who are not yet on the team, to pick from.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ModalDialog {
    id: dialog
    // None while the dialog is closed (and while it closes).
    property DiscoverContributorsModel model: null
    readonly property bool hasModel: dialog.model !== null

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    onModelChanged: model !== null ? open() : close()
    // Qt 6.4's type information lacks Qt.callLater's signature.
    onClosed: Qt.callLater(function() { if (dialog.hasModel) dialog.rejected() }) // qmllint disable type
    title: hasModel ? model.title : ""

    contentItem: Item {
        implicitWidth: 400
        implicitHeight: 400

        ColumnLayout {
            anchors.fill: parent
            visible: dialog.hasModel && dialog.model.hasNewContributors
            spacing: 8
            Label { objectName: "discovery.found"; textFormat: Text.PlainText; text: dialog.hasModel ? dialog.model.foundText : ""; color: Theme.onSurface }
            RowLayout {
                TextButton { objectName: "discovery.selectAll"; text: "Select All"; onClicked: dialog.model.selectAll() }
                TextButton { objectName: "discovery.selectNone"; text: "Select None"; onClicked: dialog.model.selectNone() }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: dialog.hasModel ? dialog.model.rows : null
                delegate: RowLayout {
                    id: row
                    required property int index
                    required property string login
                    required property string title
                    required property string initial
                    required property string avatarUrl
                    required property string activity
                    required property string fte
                    required property string confidence
                    required property string confidenceText
                    required property bool selected
                    width: ListView.view.width
                    spacing: 8
                    PlainCheckBox {
                        objectName: "discovery.check" + row.index
                        // The name beside it says whom it picks.
                        Accessible.name: row.title
                        checked: row.selected
                        onToggled: dialog.model.setSelected(row.login, checked)
                    }
                    Rectangle {
                        Layout.preferredWidth: 36; Layout.preferredHeight: 36; radius: 18
                        color: Theme.primaryContainer
                        clip: true
                        Label {
                            anchors.centerIn: parent
                            visible: img.status !== Image.Ready
                            textFormat: Text.PlainText
                            text: row.initial
                            color: Theme.onPrimaryContainer
                        }
                        Image {
                            id: img
                            anchors.fill: parent
                            sourceSize.width: width
                            sourceSize.height: height
                            source: row.avatarUrl
                            visible: status === Image.Ready
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "discovery.login" + row.index
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: row.title
                            color: Theme.onSurface
                            font.pixelSize: 15
                        }
                        Label { textFormat: Text.PlainText; text: row.activity; color: Theme.onSurfaceVariant }
                        RowLayout {
                            Label { textFormat: Text.PlainText; text: row.fte; color: Theme.onSurfaceVariant }
                            ConfidenceBadge {
                                text: row.confidenceText
                                fill: dialog.hasModel ? dialog.model.badgeBackground(row.confidence, Theme.dark) : "transparent"
                                ink: dialog.hasModel ? dialog.model.badgeForeground(row.confidence, Theme.dark) : "black"
                            }
                        }
                    }
                }
            }
        }
        ColumnLayout {
            anchors.centerIn: parent
            visible: dialog.hasModel && !dialog.model.hasNewContributors
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; size: 48; icon: Icons.checkCircle; color: Theme.positive }
            Label {
                objectName: "discovery.allOnTeam"
                textFormat: Text.PlainText
                text: dialog.hasModel ? dialog.model.allOnTeamText : ""
                color: Theme.onSurface
            }
        }
    }
    footer: DialogButtons {
        TextButton { objectName: "discovery.cancel"; text: "Cancel"; onClicked: dialog.reject() }
        FilledButton {
            objectName: "discovery.add"
            visible: dialog.hasModel && dialog.model.hasNewContributors
            text: dialog.hasModel ? dialog.model.addText : ""
            enabled: dialog.hasModel && dialog.model.canAdd
            onClicked: dialog.accept()
        }
    }
}
