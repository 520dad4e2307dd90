// Adding or editing a team member; open while its model exists.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ModalDialog {
    id: dialog
    // None while the dialog is closed (and while it closes).
    property TeamMemberDialogModel model: null
    readonly property bool hasModel: dialog.model !== null

    // Enter in a field is "Save" while it is enabled; a closing dialog takes no second one.
    function saveFromKeyboard() {
        if (saveButton.enabled && dialog.opened)
            dialog.accept();
    }

    anchors.centerIn: Overlay.overlay
    modal: true
    onModelChanged: model !== null ? open() : close()
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: hasModel ? model.title : ""
    width: 420
    onOpened: loginField.input.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        OutlinedTextField {
            id: loginField
            namePrefix: "capacity.memberDialog.loginField"
            inputName: "capacity.memberDialog.login"
            Layout.fillWidth: true
            label: "GitHub Username"
            prefix: "@"
            text: dialog.hasModel ? dialog.model.login : ""
            onEdited: (text) => dialog.model.login = text
            onAccepted: dialog.saveFromKeyboard()
        }
        OutlinedTextField {
            namePrefix: "capacity.memberDialog.nameField"
            inputName: "capacity.memberDialog.name"
            Layout.fillWidth: true
            label: "Display Name (optional)"
            text: dialog.hasModel ? dialog.model.displayName : ""
            onEdited: (text) => dialog.model.displayName = text
            onAccepted: dialog.saveFromKeyboard()
        }
        RowLayout {
            Label { text: "FTE: "; color: Theme.onSurface }
            FocusSlider {
                id: fte
                objectName: "capacity.memberDialog.fte"
                label: "FTE"
                Layout.fillWidth: true
                from: 0.1; to: 1.0; stepSize: 0.1; snapMode: Slider.SnapAlways
                value: dialog.hasModel ? dialog.model.ftePerDay : 1.0
                onMoved: dialog.model.ftePerDay = value
                SliderValueLabel { objectName: "capacity.memberDialog.fteLabel"; slider: fte; text: dialog.hasModel ? dialog.model.fteText : "" }
            }
            Label {
                objectName: "capacity.memberDialog.fteText"
                textFormat: Text.PlainText
                text: dialog.hasModel ? dialog.model.fteText : ""
                color: Theme.onSurface
            }
        }
        ToggleSwitch {
            objectName: "capacity.memberDialog.active"
            visible: dialog.hasModel && dialog.model.editing
            text: "Active"
            checked: dialog.hasModel ? dialog.model.isActive : true
            onToggled: dialog.model.isActive = checked
        }
    }
    footer: DialogButtons {
        TextButton { objectName: "capacity.memberDialog.cancel"; text: "Cancel"; onClicked: dialog.reject() }
        FilledButton {
            id: saveButton
            objectName: "capacity.memberDialog.save"
            text: "Save"
            enabled: dialog.hasModel && dialog.model.canSave
            onClicked: dialog.accept()
        }
    }
    // Closing outside or with Escape is a cancel (Qt 6.4's type information lacks Qt.callLater's
    // signature).
    onClosed: Qt.callLater(function() { if (dialog.hasModel) dialog.rejected() }) // qmllint disable type
}
