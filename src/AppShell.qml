// The navigation shell around the three tab pages: the current tab's page above a navigation bar.
// A new tab page slides in over the old one, from the side its page says; the old one stays put.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Page {
    id: shell

    required property AppShellViewModel viewModel
    // While the shell is the router's current page, the message bar stays above the navigation bar.
    readonly property bool current_: shell.StackView.view !== null && shell.StackView.view.currentItem === shell
    readonly property int messageInset_: shell.current_ ? navigationBar.height : -1
    function tellMessageInset() {
        if (shell.messageInset_ < 0)
            MessageBar.clearInset(shell);
        else
            MessageBar.setInset(shell, shell.messageInset_);
    }
    onMessageInset_Changed: shell.tellMessageInset()
    Component.onCompleted: shell.tellMessageInset()

    objectName: "shell"
    // The tab's own page names itself; the frame around it is nothing to a screen reader.
    Accessible.ignored: true
    background: Rectangle { color: Theme.surface }

    StackView {
        id: tabs

        property real slideFrom: 1
        property int enterDuration: 250

        function show(animated) {
            const child = shell.viewModel.child
            if (!child)
                return
            tabs.slideFrom = child.slideFrom
            tabs.enterDuration = child.enterDuration
            const operation = animated && child.slides && tabs.depth > 0 ? StackView.ReplaceTransition : StackView.Immediate
            const item = tabs.replace(null, child.source, child.itemProperties(), operation)
            if (item)
                child.keepViewModelFor(item)
        }

        objectName: "shell.tabs"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: navigationBar.top
        clip: true
        replaceEnter: Transition {
            XAnimator {
                from: tabs.slideFrom * tabs.width
                to: 0
                duration: tabs.enterDuration
                easing.type: Easing.OutCubic
            }
        }
        replaceExit: Transition {
            PauseAnimation { duration: tabs.enterDuration }
        }

        Component.onCompleted: show(false)
        // A tab has replaced another: what the one it replaced held can be given back.
        onBusyChanged: if (!tabs.busy) KestruneApp.pagesSettled()

        Connections {
            target: shell.viewModel
            function onChildChanged() { tabs.show(true) }
        }
    }

    // After the pages, not the page's footer: Tab follows the order of the items, and a footer
    // comes before the content, so the bar would take the focus ahead of the page.
    NavigationBar {
        id: navigationBar
        objectName: "shell.navigationBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        namePrefix: "shell"
        destinations: shell.viewModel.destinations
        currentIndex: shell.viewModel.currentIndex
        onTapped: (index) => shell.viewModel.onItemTapped(index)
    }
}
