// The action row of a dialog: its buttons side by side at the end, in the order they are declared,
// on the dialog's own surface. Each place is a binding on the sizes and the visibility of the
// buttons after it, not a layout pass: a button that shows up late (with the data it acts on)
// still takes its own place, whenever it appears. A hidden button leaves no gap.
pragma ComponentBehavior: Bound
import QtQuick

Item {
    id: row

    property real spacing: 8
    property real leftPadding: 24
    property real rightPadding: 24
    property real topPadding: 8
    property real bottomPadding: 20

    // The buttons in the order declared (every child item is one).
    readonly property var buttons: children
    readonly property real contentWidth: {
        let width = 0;
        let shown = 0;
        for (let i = 0; i < buttons.length; ++i) {
            if (!buttons[i].visible)
                continue;
            width += buttons[i].implicitWidth;
            ++shown;
        }
        return width + Math.max(0, shown - 1) * spacing;
    }
    readonly property real contentHeight: {
        let height = 0;
        for (let i = 0; i < buttons.length; ++i)
            height = Math.max(height, buttons[i].implicitHeight);
        return height;
    }

    // The x of button `index`: the row's end less the buttons that follow it and its own width.
    function endOffset(index) {
        let offset = 0;
        for (let i = index + 1; i < buttons.length; ++i) {
            if (buttons[i].visible)
                offset += buttons[i].width + spacing;
        }
        return offset;
    }
    function place() {
        for (let i = 0; i < buttons.length; ++i) {
            const button = buttons[i];
            const index = i;
            button.x = Qt.binding(function() { return row.width - row.rightPadding - row.endOffset(index) - button.width; });
            button.y = Qt.binding(function() { return row.topPadding + (row.contentHeight - button.height) / 2; });
        }
    }

    implicitWidth: leftPadding + contentWidth + rightPadding
    implicitHeight: topPadding + contentHeight + bottomPadding
    onChildrenChanged: place()
    Component.onCompleted: place()
}
