// One entry of a DropDown's list: plain text, the chosen entry in the primary colour (and
// selected to a screen reader). The highlight (the keys' or the pointer's, whichever moved last)
// is the one mark of a row.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

ListRow {
    property bool current: false

    hoverShown: false
    textColor: current ? Theme.primary : Theme.onSurface
    Accessible.selectable: true
    Accessible.selected: current
}
