// A tap target that the keyboard reaches too: in the Tab chain, Enter, Return and Space run
// `clicked` as a click does, and the focus ring shows around it while it has the focus (a click
// gives it none, so the ring means the keyboard). `ringRadius` and `ringInside` shape the ring.
// To assistive technology it is a button whose press action clicks it; the owner names it with
// what it shows and opens (Accessible.name) and gives it another role where one fits better.
pragma ComponentBehavior: Bound
import QtQuick

MouseArea {
    id: area

    property real ringRadius: 0
    property bool ringInside: false
    // Off for a target that draws the ring around a part of itself.
    property bool drawsRing: true

    activeFocusOnTab: enabled && visible
    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: if (area.enabled) area.clicked(null)
    // A tile that is a toggle (it says checkable) is toggled as it is pressed.
    Accessible.onToggleAction: if (area.enabled && Accessible.checkable) area.clicked(null)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            if (!event.isAutoRepeat)
                area.clicked(null);
            event.accepted = true;
        }
    }

    FocusRing {
        shown: area.activeFocus && area.drawsRing
        cornerRadius: area.ringRadius
        inside: area.ringInside
    }
}
