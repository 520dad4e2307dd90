// The sign-in screen: the product, the token card and field, "Connect", and the demo start, in one
// centred column at most 400 wide that scrolls when the window is short.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property OnboardingViewModel viewModel
    readonly property bool working: viewModel.busy

    objectName: "onboarding"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.productName
    background: Rectangle { color: Theme.surface }

    Connections {
        target: screen.viewModel
        function onTokenChanged() {
            if (tokenField.text !== screen.viewModel.token)
                tokenField.text = screen.viewModel.token
        }
        function onFlowChanged() { screen.showQuestion() }
    }
    Component.onCompleted: showQuestion()

    function showQuestion() {
        const asking = screen.viewModel.asking
        if (asking && !questionDialog.visible)
            questionDialog.open()
        else if (!asking && questionDialog.visible)
            questionDialog.close()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(400, scroller.width - 64)
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 0

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                size: 80
                radius: 16
            }
            Label {
                objectName: "onboarding.productName"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                textFormat: Text.PlainText
                text: screen.viewModel.productName
                font.pixelSize: 32
                font.bold: true
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.viewModel.tagline
                font.pixelSize: 16
                color: Theme.onSurfaceVariant
            }
            // The start finished a Disconnect that an earlier run began: what it removed.
            Rectangle {
                objectName: "onboarding.disconnectNotice"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: screen.viewModel.disconnectNotice.length > 0
                implicitHeight: disconnectRow.implicitHeight + 24
                radius: 12
                color: Theme.secondaryContainer

                RowLayout {
                    id: disconnectRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    MaterialIcon {
                        Layout.alignment: Qt.AlignTop
                        icon: Icons.info
                        size: 20
                        color: Theme.onSecondaryContainer
                    }
                    SelectableText {
                        objectName: "onboarding.disconnectNotice.text"
                        Layout.fillWidth: true
                        wrapMode: TextEdit.Wrap
                        text: screen.viewModel.disconnectNotice
                        color: Theme.onSecondaryContainer
                    }
                }
            }
            // The stored sign-in could not be read: nothing was signed out, and it can be read again.
            Rectangle {
                objectName: "onboarding.keychainNotice"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: screen.viewModel.keychainNotice.length > 0
                implicitHeight: noticeColumn.implicitHeight + 24
                radius: 12
                color: Theme.errorContainer

                ColumnLayout {
                    id: noticeColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        MaterialIcon {
                            Layout.alignment: Qt.AlignTop
                            icon: Icons.lock
                            size: 20
                            color: Theme.onErrorContainer
                        }
                        SelectableText {
                            objectName: "onboarding.keychainNotice.text"
                            Layout.fillWidth: true
                            wrapMode: TextEdit.Wrap
                            text: screen.viewModel.keychainNotice
                            color: Theme.onErrorContainer
                        }
                    }
                    OutlinedButton {
                        objectName: "onboarding.retryKeychain"
                        Layout.alignment: Qt.AlignRight
                        glyph: Icons.refresh
                        tint: Theme.onErrorContainer
                        text: screen.viewModel.retryLabel
                        enabled: !screen.working
                        onClicked: screen.viewModel.retryKeychain()
                    }
                }
            }
            Card {
                Layout.fillWidth: true
                Layout.topMargin: 32

                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        text: screen.viewModel.cardTitle
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: screen.viewModel.cardText
                        font.pixelSize: 14
                        color: Theme.onSurfaceVariant
                    }
                    OutlinedButton {
                        objectName: "onboarding.createToken"
                        Layout.topMargin: 4
                        glyph: Icons.openInNew
                        text: screen.viewModel.createTokenLabel
                        onClicked: screen.viewModel.openTokenCreationPage()
                    }
                }
            }
            OutlinedTextField {
                id: tokenField
                objectName: "onboarding.tokenField"
                namePrefix: "onboarding.token"
                Layout.fillWidth: true
                Layout.topMargin: 24
                label: screen.viewModel.tokenLabel
                hint: screen.viewModel.tokenHint
                leadingIcon: Icons.key
                masked: true
                inputEnabled: !screen.working
                errorText: screen.viewModel.errorText
                // Typing would end a binding of the text: the view model's changes are set instead.
                Component.onCompleted: text = screen.viewModel.token
                onTextChanged: if (screen.viewModel.token !== text) screen.viewModel.token = text
                onAccepted: screen.viewModel.signIn()
                trailing: IconButton {
                    objectName: "onboarding.paste"
                    width: 44
                    height: 44
                    font.pixelSize: 22
                    text: Icons.contentPaste
                    tip: screen.viewModel.pasteTooltip
                    onClicked: screen.viewModel.paste()
                }
            }
            FilledButton {
                objectName: "onboarding.connect"
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: 48
                text: screen.viewModel.connectLabel
                showProgress: screen.working
                enabled: !screen.working
                onClicked: screen.viewModel.signIn()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 16
                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
                Label {
                    textFormat: Text.PlainText
                    text: screen.viewModel.orLabel
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
            }
            OutlinedButton {
                objectName: "onboarding.tryDemo"
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: 48
                glyph: Icons.playArrow
                text: screen.viewModel.tryDemoLabel
                enabled: !screen.working
                onClicked: screen.viewModel.tryDemo()
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.viewModel.demoNote
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.viewModel.securityNote
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
    }
    // Asked before local data that may be someone else's is cleared; closing it any other way
    // than with its buttons is Cancel, which keeps everything.
    ModalDialog {
        id: questionDialog
        objectName: "onboarding.dataQuestion"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, (parent ? parent.width : 440) - 48)
        focus: true
        title: screen.viewModel.questionTitle
        onClosed: if (screen.viewModel.asking) screen.viewModel.answerCancel()

        Label {
            objectName: "onboarding.dataQuestion.text"
            width: questionDialog.availableWidth
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: screen.viewModel.questionText
            color: Theme.onSurfaceVariant
        }
        footer: DialogButtons {
            TextButton {
                objectName: "onboarding.dataQuestion.cancel"
                text: screen.viewModel.cancelLabel
                onClicked: screen.viewModel.answerCancel()
            }
            TextButton {
                objectName: "onboarding.dataQuestion.keep"
                visible: screen.viewModel.showKeep
                text: screen.viewModel.keepLabel
                onClicked: screen.viewModel.answerKeep()
            }
            FilledButton {
                objectName: "onboarding.dataQuestion.clear"
                text: screen.viewModel.clearLabel
                onClicked: screen.viewModel.answerClear()
            }
        }
    }
}
