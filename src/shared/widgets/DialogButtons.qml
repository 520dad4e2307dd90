// The action row of a ModalDialog: the buttons at the end, on the dialog's own surface.
import QtQuick
import QtQuick.Controls

DialogButtonBox {
    alignment: Qt.AlignRight
    leftPadding: 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 20
    spacing: 8
    background: Item {}
}
