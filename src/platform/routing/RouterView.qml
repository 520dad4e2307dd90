// The pages of a router as a stack: follows the router's resets, pushes and pops. Each page's
// component gets its view model as the property `viewModel`.
import QtQuick
import QtQuick.Controls

StackView {
    id: view

    property QtObject router

    function properties(page) {
        return { "viewModel": page.viewModel }
    }

    // The router's whole stack at once: a new router, or a go to a top-level page.
    function reset(animated) {
        const pages = view.router ? view.router.pages : []
        if (pages.length === 0) {
            view.clear(StackView.Immediate)
            return
        }
        if (animated && view.depth > 0)
            view.replace(null, pages[0].source, properties(pages[0]), StackView.ReplaceTransition)
        else {
            view.clear(StackView.Immediate)
            view.push(pages[0].source, properties(pages[0]), StackView.Immediate)
        }
        for (let i = 1; i < pages.length; ++i)
            view.push(pages[i].source, properties(pages[i]), StackView.Immediate)
    }

    onRouterChanged: reset(false)
    Component.onCompleted: reset(false)

    Connections {
        target: view.router
        function onPagesReset() { view.reset(true) }
        function onPagePushed(page) { view.push(page.source, view.properties(page)) }
        function onPagesPopped(depth) { view.pop(view.get(depth - 1)) }
    }
}
