// A modal dialog as the themes draw it: a raised surface and the theme's scrim, both drawn by
// every renderer, and the title as plain text (it often names outside data).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

Dialog {
    id: dialog

    modal: true
    Overlay.modal: DialogScrim {}
    background: ElevatedSurface {}
    // The title cut to the dialog's width. Inside an item of its own: a cut label as the header
    // itself makes the dialog's height depend on its own width and loop (the engine warns).
    header: Item {
        visible: dialog.title !== ""
        implicitHeight: titleLabel.implicitHeight
        Label {
            id: titleLabel
            width: parent.width
            padding: 24
            bottomPadding: 0
            textFormat: Text.PlainText
            text: dialog.title
            elide: Text.ElideRight
            font.pixelSize: 22
            color: Theme.onSurface
        }
    }
}
