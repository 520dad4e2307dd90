// Our date picker: a modal dialog with a help text, the chosen day, a month grid and month
// stepping inside the picker's range, and Cancel / OK. Everything it knows comes from its
// `picker` (a ui::DatePicker); open it with openWith(picker). From the keyboard: arrows move the
// day, Page Up / Page Down the month, Home / End to the week's ends, Enter picks, Escape cancels.
// A screen reader hears the help text as the dialog's name, and the chosen day as the grid's,
// whenever a key moves it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Dialog {
    id: dialog

    property DatePicker picker
    property string namePrefix: "datePicker"

    function openWith(newPicker) {
        if (!newPicker)
            return;
        picker = newPicker;
        open();
    }

    objectName: namePrefix
    title: picker?.helpText ?? ""
    // Give it as parent the item it is to be centred on (a dialog's root filling the window).
    anchors.centerIn: parent
    modal: true
    width: 360
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true
    onOpened: {
        grid.keyboardUsed = false;
        grid.forceActiveFocus();
    }
    Overlay.modal: DialogScrim {}
    onClosed: {
        if (picker)
            picker.cancel();
        picker = null;
    }
    background: ElevatedSurface {}

    header: ColumnLayout {
        spacing: 12
        Label {
            objectName: dialog.namePrefix + ".help"
            Layout.topMargin: 20
            Layout.leftMargin: 24
            textFormat: Text.PlainText
            text: dialog.picker?.helpText ?? ""
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }
        Label {
            objectName: dialog.namePrefix + ".chosen"
            Layout.leftMargin: 24
            textFormat: Text.PlainText
            text: dialog.picker?.chosenText ?? ""
            font.pixelSize: 32
            color: Theme.onSurface
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outlineVariant
        }
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: dialog.namePrefix + ".month"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                textFormat: Text.PlainText
                text: dialog.picker?.monthTitle ?? ""
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onSurfaceVariant
            }
            IconButton {
                objectName: dialog.namePrefix + ".previous"
                enabled: dialog.picker?.canGoBack ?? false
                font.pixelSize: 24
                text: Icons.chevronLeft
                tip: "Previous month"
                onClicked: dialog.picker.previousMonth()
            }
            IconButton {
                objectName: dialog.namePrefix + ".next"
                enabled: dialog.picker?.canGoForward ?? false
                font.pixelSize: 24
                text: Icons.chevronRight
                tip: "Next month"
                onClicked: dialog.picker.nextMonth()
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale("en_US") // qmllint disable type
            delegate: Label {
                textFormat: Text.PlainText
                text: model.shortName.charAt(0)
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
            }
        }
        MonthGrid {
            id: grid

            // The day's focus ring shows once the keyboard moved it, not for a click.
            property bool keyboardUsed: false

            objectName: dialog.namePrefix + ".grid"
            Layout.fillWidth: true
            focus: true
            Accessible.role: Accessible.List
            // Qt's interface would give the control its type's role.
            AccessibleRole.role: Accessible.List
            Accessible.name: (dialog.picker?.hasChoice ?? false) ? dialog.picker.chosenText : (dialog.picker?.monthTitle ?? "")
            Accessible.description: dialog.picker?.monthTitle ?? ""
            Keys.onPressed: (event) => {
                const picker = dialog.picker;
                if (!picker)
                    return;
                switch (event.key) {
                case Qt.Key_Left: picker.moveDays(-1); break;
                case Qt.Key_Right: picker.moveDays(1); break;
                case Qt.Key_Up: picker.moveDays(-7); break;
                case Qt.Key_Down: picker.moveDays(7); break;
                case Qt.Key_PageUp: picker.moveMonths(-1); break;
                case Qt.Key_PageDown: picker.moveMonths(1); break;
                case Qt.Key_Home: picker.moveToWeekStart(); break;
                case Qt.Key_End: picker.moveToWeekEnd(); break;
                case Qt.Key_Return:
                case Qt.Key_Enter:
                    if (picker.hasChoice) {
                        picker.accept();
                        dialog.close();
                    }
                    break;
                default:
                    return;
                }
                grid.keyboardUsed = true;
                event.accepted = true;
            }
            locale: Qt.locale("en_US") // qmllint disable type
            year: dialog.picker?.shownYear ?? 2000
            month: (dialog.picker?.shownMonth ?? 1) - 1  // the grid counts months from 0
            delegate: Item {
                id: cell
                required property var model
                readonly property bool inMonth: model.month === grid.month
                readonly property bool selectable: inMonth && dialog.picker
                    ? dialog.picker.isSelectable(model.year, model.month + 1, model.day) : false
                // chosenText changes with the choice: reading it re-runs the binding.
                readonly property bool chosen: (dialog.picker?.chosenText ?? "") !== "" && inMonth
                    && dialog.picker.isChosen(model.year, model.month + 1, model.day)
                objectName: inMonth ? dialog.namePrefix + ".day" + model.day : ""
                implicitHeight: 40
                implicitWidth: 40
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    visible: cell.inMonth
                    color: cell.chosen ? Theme.primary : "transparent"
                    border.width: !cell.chosen && dialog.picker
                        && dialog.picker.isToday(cell.model.year, cell.model.month + 1, cell.model.day) ? 1 : 0
                    border.color: Theme.primary
                    FocusRing {
                        objectName: cell.objectName.length > 0 ? cell.objectName + ".focusRing" : ""
                        shown: cell.chosen && grid.activeFocus && grid.keyboardUsed
                        cornerRadius: 18
                    }
                }
                Label {
                    anchors.centerIn: parent
                    visible: cell.inMonth
                    textFormat: Text.PlainText
                    text: cell.model.day
                    font.pixelSize: 14
                    color: cell.chosen ? Theme.onPrimary : Theme.onSurface
                    opacity: cell.selectable ? 1 : 0.38
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.selectable
                    onClicked: dialog.picker.choose(cell.model.year, cell.model.month + 1, cell.model.day)
                    Accessible.role: Accessible.ListItem
                    // The days of the months around it are blank cells: not offered.
                    Accessible.ignored: !cell.inMonth
                    Accessible.name: cell.model.day + " " + (dialog.picker?.monthTitle ?? "")
                    Accessible.selectable: true
                    Accessible.selected: cell.chosen
                    Accessible.onPressAction: if (enabled) clicked(null)
                }
            }
        }
    }

    footer: DialogButtons {
        rightPadding: 12
        topPadding: 0
        bottomPadding: 8
        TextButton {
            objectName: dialog.namePrefix + ".cancel"
            text: "Cancel"
            onClicked: dialog.close()
        }
        TextButton {
            objectName: dialog.namePrefix + ".ok"
            enabled: dialog.picker?.hasChoice ?? false
            text: "OK"
            onClicked: {
                dialog.picker.accept();
                dialog.close();
            }
        }
    }
}
