// The application window: the router's pages, themed from the current theme, with the message bar,
// the start screen until the first page (and while a Disconnect that stopped half-way is finished)
// and, while the database file cannot be used, the cover that says why.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kestrune

ApplicationWindow {
    id: window

    // At most 1280 x 800, smaller where the screen's free area is (a laptop, a scaled screen), and
    // centred on it; every screen still lays out at the minimum.
    readonly property rect firstGeometry: WindowPlacement.firstGeometry(Qt.size(1280, 800), Qt.size(minimumWidth, minimumHeight))

    objectName: "app.window"
    x: firstGeometry.x
    y: firstGeometry.y
    width: firstGeometry.width
    height: firstGeometry.height
    minimumWidth: 640
    minimumHeight: 400
    visible: true
    title: KestruneApp.title
    color: Theme.surface

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    RouterView {
        id: pages
        objectName: "app.pages"
        anchors.fill: parent
        // Under the screen that finishes a Disconnect nothing of the pages can be reached.
        visible: !KestruneApp.start.failed
        router: KestruneApp.router
        // A transition has ended: what the pages it removed held can be given back.
        onBusyChanged: if (!pages.busy) KestruneApp.pagesSettled()
    }
    // The desktop's Quit key quits as closing the window does, over a dialog or a field as well
    // ("Ctrl" is Command on macOS).
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }
    // The mouse's back button, above the pages (which take every press of their own); the other
    // buttons pass through.
    MouseArea {
        anchors.fill: pages
        acceptedButtons: Qt.BackButton
        onClicked: pages.goBack()
    }

    // Until the first page, and while a Disconnect that stopped half-way is finished, over the pages.
    StartScreen {
        anchors.fill: parent
        viewModel: KestruneApp.start
        visible: !KestruneApp.router || KestruneApp.start.failed
    }

    // While the database file cannot be used, nothing else can be done: its cover lies over the pages.
    // Made from its file when shown: a start with a usable file loads none of the cover's types.
    Loader {
        objectName: "app.databaseProblem"
        anchors.fill: parent
        active: DatabaseProblemViewModel.shown
        visible: active
        Component.onCompleted: setSource("features/database_problem/presentation/DatabaseProblemView.qml",
                                         { "viewModel": DatabaseProblemViewModel })
    }

    // A keychain call waits on the desktop's unlock prompt: the keyring is locked, not out of reach.
    Rectangle {
        objectName: "app.keyringPrompt"
        visible: KestruneApp.keyringPrompt.shown
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 16
        width: Math.min(parent.width - 32, promptRow.implicitWidth + 32)
        height: Math.max(48, promptRow.implicitHeight + 24)
        radius: 12
        color: Theme.secondaryContainer

        RowLayout {
            id: promptRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8
            MaterialIcon {
                icon: Icons.lock
                size: 20
                color: Theme.onSecondaryContainer
            }
            Text {
                objectName: "app.keyringPrompt.text"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: KestruneApp.keyringPrompt.text
                font.pixelSize: 14
                color: Theme.onSecondaryContainer
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Rectangle {
        objectName: "app.messageBar"
        visible: MessageBar.shown
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Above the current page's own bottom bar (the shell's navigation bar), which it says as the inset.
        anchors.bottomMargin: 16 + MessageBar.inset
        width: Math.min(parent.width - 32, messageText.implicitWidth + 32)
        height: 48
        radius: 4
        color: Theme.inverseSurface

        Text {
            id: messageText
            objectName: "app.messageBar.text"
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 32
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: MessageBar.text
            font.pixelSize: 14
            color: Theme.inverseOnSurface
        }
    }
}
