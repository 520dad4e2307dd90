// The dialog in which an issue is picked: the workspace's repositories, the search field and the
// chosen repository's open issues with their story-point chips. Open it with openWith(selector),
// a view model from IssuePickerViewModel.openSelector. Its selector is null between openings, and
// again once the selector is done (the view model then goes while the dialog is still closing).
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kestrune

Dialog {
    id: dialog

    property IssueSelectorViewModel selector: null
    // What the contents show; not let go with `selector`, so that contents on their way out never
    // see it change.
    property IssueSelectorViewModel shown_: null

    function openWith(newSelector) {
        if (!newSelector)
            return;
        dialog.shown_ = newSelector;
        dialog.selector = newSelector;
        dialog.open();
    }
    // The contents go before the selector is done: it deletes itself then, while they would
    // still be bound to it.
    function pick(index) {
        const chosen = dialog.selector;
        dialog.selector = null;
        chosen.pick(index);
        chosen.cancel();
        dialog.close();
    }

    objectName: "issueSelector"
    // Give it as parent the item it is to be centred on.
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: DialogScrim {}
    title: dialog.selector ? dialog.selector.title : ""
    onClosed: {
        const open = dialog.selector;
        dialog.selector = null;
        if (open)
            open.cancel();
    }
    background: ElevatedSurface {}
    header: Label {
        objectName: "issueSelector.title"
        padding: 24
        bottomPadding: 8
        textFormat: Text.PlainText
        text: dialog.title
        font.pixelSize: 22
        color: Theme.onSurface
    }

    Connections {
        target: dialog.selector
        function onFinished() { dialog.close(); }
    }

    contentWidth: 500
    contentHeight: 400
    contentItem: ComponentHost {
        active: dialog.selector !== null
        sourceComponent: IssueSelectorContent {
            id: shownContent
            selector: dialog.shown_
            onPicked: (index) => dialog.pick(index)
            Connections {
                target: dialog
                function onOpened() { shownContent.focusRepositoryBox(); }
            }
        }
    }

    footer: DialogButtons {
        rightPadding: 16
        topPadding: 0
        bottomPadding: 8
        TextButton {
            objectName: "issueSelector.cancel"
            text: "Cancel"
            onClicked: dialog.close()
        }
    }
}
