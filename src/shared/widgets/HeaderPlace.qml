// Keeps a list view's place while its header (the part above the rows: chips, a chart or a banner
// that arrive or fold later) changes height. A list view keeps its rows where they are, so a
// header that grows above them leaves the view scrolled down into it. While any of the header is
// in view, this keeps the view's distance from the header's top instead: the list opens at its
// top, and what the user looks at in the header stays put. Once the user has scrolled into the
// rows, the rows stay where they are. Put one inside the list: `HeaderPlace { view: list }`.
pragma ComponentBehavior: Bound
import QtQuick

QtObject {
    id: place

    required property ListView view
    // How far the view is scrolled below the header's top, and where that top was.
    property real offset: 0
    property real top: 0

    readonly property Connections tracking: Connections {
        target: place.view
        function onContentYChanged() { place.offset = place.view.contentY - place.view.originY }
        function onOriginYChanged() {
            const view = place.view;
            const headerInView = place.offset <= 0 || place.offset < -place.top;
            if (headerInView && !view.moving)
                view.contentY = view.originY + place.offset;
            place.top = view.originY;
        }
    }

    Component.onCompleted: {
        offset = view.contentY - view.originY;
        top = view.originY;
    }
}
