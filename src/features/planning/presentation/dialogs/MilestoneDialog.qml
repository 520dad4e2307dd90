// The modal dialog of the create and edit milestone dialogs, over the item it is declared in (which
// fills the window): it opens once that item stands in a window (a popup needs one) and closes when
// the form finishes; closed otherwise (Escape, a click outside), it closes the form. `done` says
// it has closed.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kestrune

Dialog {
    id: dialog

    required property MilestoneFormViewModel form
    property bool closing: false
    readonly property var hostWindow: parent ? parent.Window.window : null

    signal done(bool saved)

    onHostWindowChanged: if (dialog.hostWindow && !dialog.closing && !dialog.opened) dialog.open()

    anchors.centerIn: parent
    width: Math.min(600, parent.width - 32)
    height: Math.min(700, parent.height - 32)
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: DialogScrim {}
    onClosed: if (!dialog.closing) dialog.form.close()
    background: ElevatedSurface {}

    Connections {
        target: dialog.form
        function onFinished(saved) {
            dialog.closing = true;
            dialog.close();
            dialog.done(saved);
        }
    }
}
