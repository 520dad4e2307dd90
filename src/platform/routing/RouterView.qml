// The pages of a router as a stack: follows the router's resets, pushes and pops. Each page's
// component gets its view model as the property `viewModel`, which then lives as long as the
// page's item (a popped page's item animates out after the router has let the page go). Alt+Left
// and Backspace outside a text field leave a pushed page as its back arrow does (goBack(), also for
// the mouse's back button).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

StackView {
    id: view

    property Router router

    // Keeps the page's view model for the item the view made of it.
    function kept(page, item) {
        if (item)
            page.keepViewModelFor(item)
        return item
    }

    // The router's whole stack at once: a new router, or a go to a top-level page.
    function reset(animated) {
        const pages = view.router ? view.router.pages : []
        if (pages.length === 0) {
            view.clear(StackView.Immediate)
            return
        }
        if (animated && view.depth > 0)
            kept(pages[0], view.replace(null, pages[0].source, pages[0].itemProperties(), StackView.ReplaceTransition))
        else {
            view.clear(StackView.Immediate)
            kept(pages[0], view.push(pages[0].source, pages[0].itemProperties(), StackView.Immediate))
        }
        for (let i = 1; i < pages.length; ++i)
            kept(pages[i], view.push(pages[i].source, pages[i].itemProperties(), StackView.Immediate))
    }

    // What the top page's back arrow does: the page's own goBack() when it has one, else the
    // router's back (its view model's back(), else a pop). Nothing on the bottom page, with nothing
    // to go back to.
    function goBack() {
        if (view.depth < 2)
            return
        // A page can be any screen: what it offers is looked up when asked.
        const page = view.currentItem
        if (page && typeof page.goBack === "function") // qmllint disable type
            page.goBack() // qmllint disable type
        else if (view.router)
            view.router.back()
    }

    // A shortcut, so it works wherever the focus is; a text field keeps its Backspace, and a
    // modal dialog blocks it.
    Shortcut {
        sequences: ["Alt+Left", "Backspace", "Back"]
        enabled: view.depth > 1
        onActivated: view.goBack()
    }

    onRouterChanged: reset(false)
    Component.onCompleted: reset(false)

    Connections {
        target: view.router
        function onPagesReset() { view.reset(true) }
        function onPagePushed(page) { view.kept(page, view.push(page.source, page.itemProperties())) }
        function onPagesPopped(depth) { view.pop(view.get(depth - 1)) }
    }
}
