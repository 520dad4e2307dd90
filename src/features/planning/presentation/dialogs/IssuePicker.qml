// The Must and Stretch lists of a milestone dialog over an IssuePickerViewModel. It keeps nothing
// of its own: every change goes to the view model, which hands the new list to the dialog.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: issuePicker

    required property IssuePickerViewModel picker
    property string namePrefix: "issuePicker"
    // The item the issue selector is centred on.
    property Item dialogHost: issuePicker
    spacing: 16

    IssueSection {
        Layout.fillWidth: true
        namePrefix: issuePicker.namePrefix + ".must"
        title: "Must Have"
        subtitle: "Required issues for this milestone"
        icon: Icons.priorityHigh
        accent: Theme.error
        countText: issuePicker.picker.mustCountText
        issues: issuePicker.picker.mustIssues
        editable: issuePicker.picker.enabled
        onAddClicked: selectorDialog.openWith(issuePicker.picker.openSelector(IssuePickerViewModel.Must))
        onRemoveClicked: (row) => issuePicker.picker.remove(0, row)
        onPointsEdited: (row, text) => issuePicker.picker.setPointsText(0, row, text)
    }
    IssueSection {
        Layout.fillWidth: true
        namePrefix: issuePicker.namePrefix + ".stretch"
        title: "Stretch Goals"
        subtitle: "Nice to have if time permits"
        icon: Icons.extension
        accent: Theme.tertiary
        countText: issuePicker.picker.stretchCountText
        issues: issuePicker.picker.stretchIssues
        editable: issuePicker.picker.enabled
        onAddClicked: selectorDialog.openWith(issuePicker.picker.openSelector(IssuePickerViewModel.Stretch))
        onRemoveClicked: (row) => issuePicker.picker.remove(1, row)
        onPointsEdited: (row, text) => issuePicker.picker.setPointsText(1, row, text)
    }

    IssueSelectorDialog {
        id: selectorDialog
        parent: issuePicker.dialogHost
    }
}
