// A text the user may want to keep (an error, an explanation, an address): plain text that the
// mouse selects and Ctrl+C copies, read-only and out of the Tab chain, in a label's look. Inside a
// tap target, say `tappable` and handle `tapped`: a click opens, a drag selects. A screen reader
// reads it as static text.
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

TextEdit {
    id: text

    property bool tappable: false
    signal tapped()

    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnTab: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.NoWrap
    font.pixelSize: 14
    color: Theme.onSurface
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    Accessible.role: Accessible.StaticText
    Accessible.name: text.text
    Accessible.readOnly: true
    Accessible.selectableText: true
    // The pointer says that the text can be selected.
    HoverHandler { cursorShape: Qt.IBeamCursor }
    TapHandler {
        enabled: text.tappable
        onTapped: text.tapped()
    }
}
