// One entry of a DropDown's list: plain text, the chosen entry in the primary colour (and
// selected to a screen reader).
import QtQuick
import Kestrune

ListRow {
    property bool current: false

    textColor: current ? Theme.primary : Theme.onSurface
    Accessible.selectable: true
    Accessible.selected: current
}
