// A slider that shows the keyboard focus mark around its handle as soon as Tab reaches it (the
// style marks it only while it is moved). The arrow keys move it, as the stock one does.
import QtQuick
import QtQuick.Controls
import Kestrune

Slider {
    id: control

    FocusRing {
        owner: control
        parent: control.handle
        shown: control.visualFocus
        cornerRadius: control.handle ? control.handle.width / 2 : 0
    }
}
