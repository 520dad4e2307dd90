// The Productboard connection of the selected workspace: a header that opens the body, the masked
// token field with Connect while not connected, Disconnect while connected, and Try again while
// the keyring keeps the stored connection from being read.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    required property ProductboardConnectionCardViewModel viewModel
    readonly property bool connected: viewModel.connected
    readonly property bool expanded: viewModel.expanded
    readonly property bool busy: viewModel.busy
    readonly property bool keyringProblem: viewModel.keyringProblem

    objectName: "settings.productboardCard"

    ColumnLayout {
        width: parent.width
        spacing: 12

        Item {
            objectName: "settings.productboard.header"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight

            RowLayout {
                id: headerRow
                anchors.fill: parent
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 8
                    color: card.connected ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.12) : Theme.surfaceContainerHighest
                    MaterialIcon {
                        anchors.centerIn: parent
                        icon: Icons.dashboard
                        size: 22
                        color: card.connected ? Theme.success : Theme.onSurfaceVariant
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        text: card.viewModel.title
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: Theme.onSurface
                    }
                    Label {
                        objectName: "settings.productboard.status"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: card.viewModel.statusText
                        font.pixelSize: 12
                        color: card.connected ? Theme.textOn(Theme.success, card.color) : Theme.onSurfaceVariant
                    }
                }
                Item { Layout.fillWidth: true }
                MaterialIcon {
                    visible: card.connected
                    icon: Icons.checkCircle
                    size: 20
                    color: Theme.success
                }
                MaterialIcon {
                    icon: card.expanded ? Icons.expandLess : Icons.expandMore
                    size: 24
                }
            }
            TapArea {
                ringRadius: 8
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.viewModel.toggleExpanded()
                Accessible.name: card.viewModel.title
                Accessible.description: card.viewModel.statusText
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant; visible: card.expanded }

        ColumnLayout {
            objectName: "settings.productboard.body"
            Layout.fillWidth: true
            visible: card.expanded
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                visible: !card.connected && !card.keyringProblem
                spacing: 4
                OutlinedTextField {
                    id: tokenField
                    Layout.fillWidth: true
                    namePrefix: "settings.productboard.token"
                    label: "API Token"
                    hint: "Enter your Productboard API token"
                    masked: true
                    // Typing would end a binding of the text: the view model's changes are set instead.
                    Component.onCompleted: text = card.viewModel.token
                    onTextChanged: if (card.viewModel.token !== text) card.viewModel.token = text
                    onAccepted: card.viewModel.connectProductboard()
                    Connections {
                        target: card.viewModel
                        function onTokenChanged() {
                            if (tokenField.text !== card.viewModel.token)
                                tokenField.text = card.viewModel.token;
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: "Get your token from Productboard Settings > Integrations > Public API"
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: card.viewModel.errorText !== ""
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
                        objectName: "settings.productboard.error"
                        Layout.fillWidth: true
                        wrapMode: TextEdit.Wrap
                        text: card.viewModel.errorText
                        color: Theme.onErrorContainer
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                TextButton {
                    objectName: "settings.productboard.disconnect"
                    visible: card.connected
                    enabled: !card.busy
                    tint: Theme.error
                    text: "Disconnect"
                    onClicked: card.viewModel.disconnectProductboard()
                }
                FilledButton {
                    objectName: "settings.productboard.retry"
                    glyph: Icons.refresh
                    visible: card.keyringProblem
                    enabled: !card.busy
                    showProgress: card.busy
                    progressSize: 16
                    text: "Try again"
                    onClicked: card.viewModel.retry()
                }
                FilledButton {
                    objectName: "settings.productboard.connect"
                    glyph: Icons.link
                    visible: !card.connected && !card.keyringProblem
                    enabled: !card.busy
                    showProgress: card.busy
                    progressSize: 16
                    text: "Connect"
                    onClicked: card.viewModel.connectProductboard()
                }
            }
        }
    }
}
