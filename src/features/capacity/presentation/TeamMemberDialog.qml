// Adding or editing a team member; open while its model exists.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ModalDialog {
    id: dialog
    property TeamMemberDialogModel model

    // Enter in a field is "Save" while it is enabled; a closing dialog takes no second one.
    function saveFromKeyboard() {
        if (saveButton.enabled && dialog.opened)
            dialog.accept();
    }

    anchors.centerIn: Overlay.overlay
    modal: true
    onModelChanged: model !== null ? open() : close()
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: model?.title ?? ""
    width: 420
    onOpened: loginField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        TextField {
            id: loginField
            objectName: "capacity.memberDialog.login"
            Layout.fillWidth: true
            placeholderText: "GitHub Username"
            leftPadding: 28
            text: dialog.model?.login ?? ""
            onTextEdited: dialog.model.login = text
            onAccepted: dialog.saveFromKeyboard()
            Label { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "@"; color: Theme.onSurfaceVariant }
        }
        TextField {
            objectName: "capacity.memberDialog.name"
            Layout.fillWidth: true
            placeholderText: "Display Name (optional)"
            text: dialog.model?.displayName ?? ""
            onTextEdited: dialog.model.displayName = text
            onAccepted: dialog.saveFromKeyboard()
        }
        RowLayout {
            Label { text: "FTE: "; color: Theme.onSurface }
            FocusSlider {
                objectName: "capacity.memberDialog.fte"
                Layout.fillWidth: true
                from: 0.1; to: 1.0; stepSize: 0.1; snapMode: Slider.SnapAlways
                value: dialog.model?.ftePerDay ?? 1.0
                onMoved: dialog.model.ftePerDay = value
            }
            Label { objectName: "capacity.memberDialog.fteText"; textFormat: Text.PlainText; text: dialog.model?.fteText ?? ""; color: Theme.onSurface }
        }
        ToggleSwitch {
            objectName: "capacity.memberDialog.active"
            visible: dialog.model?.editing ?? false
            text: "Active"
            checked: dialog.model?.isActive ?? true
            onToggled: dialog.model.isActive = checked
        }
    }
    footer: DialogButtons {
        // Qt 6.4's type information lacks Qt.callLater's signature and the button box's role names.
        TextButton { objectName: "capacity.memberDialog.cancel"; text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole } // qmllint disable type
        FilledButton {
            id: saveButton
            objectName: "capacity.memberDialog.save"
            text: "Save"
            enabled: dialog.model?.canSave ?? false
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
        }
    }
    // Closing outside or with Escape is a cancel.
    onClosed: Qt.callLater(function() { if (dialog.model !== null) dialog.rejected() }) // qmllint disable type
}
