// One entry of a DropDown's list: plain text, the chosen entry in the primary colour.
import QtQuick

ListRow {
    property bool current: false

    textColor: current ? theme.primary : theme.onSurface
}
