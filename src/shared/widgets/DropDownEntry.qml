// One entry of a DropDown's list: plain text, the chosen entry in the primary colour.
import QtQuick
import Kestrune

ListRow {
    property bool current: false

    textColor: current ? Theme.primary : Theme.onSurface
}
