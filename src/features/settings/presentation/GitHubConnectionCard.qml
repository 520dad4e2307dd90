// The GitHub connection: who is signed in, the planning repository, and Disconnect / Connect.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    required property SettingsViewModel viewModel
    readonly property bool signedIn: viewModel.signedIn

    objectName: "settings.githubCard"

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 8
                color: card.signedIn ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.12) : Theme.surfaceContainerHighest
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: Icons.code
                    size: 22
                    color: card.signedIn ? Theme.success : Theme.onSurfaceVariant
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    text: card.viewModel.githubTitle
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
                Label {
                    objectName: "settings.connection"
                    textFormat: Text.PlainText
                    text: card.viewModel.connectionText
                    font.pixelSize: 12
                    // Green at a tone that reads on the card.
                    color: card.signedIn ? Theme.textOn(Theme.success, card.color) : Theme.onSurfaceVariant
                }
            }
            Item { Layout.fillWidth: true }
            MaterialIcon {
                visible: card.signedIn
                icon: Icons.checkCircle
                size: 20
                color: Theme.success
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant; visible: card.signedIn }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: card.signedIn && card.viewModel.planningLoading
            running: visible
        }
        SelectableText {
            objectName: "settings.planningError"
            Layout.fillWidth: true
            visible: card.signedIn && text.length > 0
            wrapMode: TextEdit.Wrap
            text: card.viewModel.planningErrorText
            color: Theme.error
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: card.signedIn && (card.viewModel.showNoPlanning || card.viewModel.hasPlanningRepository)
            spacing: 8
            Label {
                textFormat: Text.PlainText
                text: card.viewModel.planningHeading
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            Label {
                objectName: "settings.noPlanning"
                visible: card.viewModel.showNoPlanning
                textFormat: Text.PlainText
                text: card.viewModel.noPlanningText
                color: Theme.onSurfaceVariant
            }
            OutlinedButton {
                objectName: "settings.setupPlanning"
                visible: card.viewModel.showNoPlanning
                glyph: Icons.add
                text: card.viewModel.setupPlanningLabel
                onClicked: card.viewModel.setupPlanning()
            }
            RowLayout {
                Layout.fillWidth: true
                visible: card.viewModel.hasPlanningRepository
                spacing: 8
                MaterialIcon { icon: Icons.folder; size: 16; color: Theme.primary }
                Label {
                    objectName: "settings.planningRepository"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.viewModel.planningRepositoryName
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                TextButton {
                    objectName: "settings.changePlanning"
                    text: card.viewModel.changeLabel
                    onClicked: card.viewModel.setupPlanning()
                }
            }
        }

        // Why a Disconnect could not finish (the user is still signed in), with "Try again".
        Rectangle {
            objectName: "settings.disconnectError"
            Layout.fillWidth: true
            visible: card.viewModel.disconnectErrorText.length > 0
            implicitHeight: errorRow.implicitHeight + 24
            radius: 8
            color: Theme.errorContainer
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                MaterialIcon { Layout.alignment: Qt.AlignTop; icon: Icons.error; size: 20; color: Theme.onErrorContainer }
                SelectableText {
                    objectName: "settings.disconnectError.text"
                    Layout.fillWidth: true
                    wrapMode: TextEdit.Wrap
                    text: card.viewModel.disconnectErrorText
                    color: Theme.onErrorContainer
                }
                TextButton {
                    objectName: "settings.retryDisconnect"
                    Layout.alignment: Qt.AlignVCenter
                    tint: Theme.onErrorContainer
                    text: card.viewModel.retryDisconnectLabel
                    onClicked: card.viewModel.retryDisconnect()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            // The keychain may take a while (an unlock prompt, a slow keyring): the press is seen.
            RowLayout {
                objectName: "settings.disconnecting"
                Layout.fillWidth: true
                visible: card.viewModel.disconnecting
                spacing: 8
                BusyIndicator {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    running: parent.visible
                }
                Label {
                    objectName: "settings.disconnecting.text"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: card.viewModel.disconnectingText
                    color: Theme.onSurfaceVariant
                }
            }
            Item { Layout.fillWidth: true; visible: !card.viewModel.disconnecting }
            TextButton {
                objectName: "settings.disconnect"
                visible: card.signedIn
                enabled: !card.viewModel.disconnecting
                tint: Theme.error
                text: card.viewModel.disconnectLabel
                onClicked: card.viewModel.requestDisconnect()
            }
            FilledButton {
                objectName: "settings.connect"
                visible: !card.signedIn
                glyph: Icons.login
                text: card.viewModel.connectLabel
                onClicked: card.viewModel.connectGitHub()
            }
        }
    }

    ModalDialog {
        id: disconnectDialog
        objectName: "settings.disconnectDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        width: Math.min(400, (parent ? parent.width : 400) - 48)
        title: card.viewModel.disconnectTitle
        onClosed: card.viewModel.cancelDisconnect()

        Label {
            width: disconnectDialog.availableWidth
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: card.viewModel.disconnectText
            color: Theme.onSurfaceVariant
        }
        footer: DialogButtons {
            rightPadding: 16
            bottomPadding: 16
            TextButton {
                objectName: "settings.cancelDisconnect"
                text: card.viewModel.cancelLabel
                onClicked: disconnectDialog.close()
            }
            FilledButton {
                objectName: "settings.confirmDisconnect"
                text: card.viewModel.disconnectLabel
                onClicked: card.viewModel.confirmDisconnect()
            }
        }
    }

    Connections {
        target: card.viewModel
        function onConfirmingDisconnectChanged() {
            if (card.viewModel.confirmingDisconnect)
                disconnectDialog.open()
            else
                disconnectDialog.close()
        }
    }
}
