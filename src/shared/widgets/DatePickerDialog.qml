// Our date picker: a modal dialog with a help text, the chosen day, a month grid and month
// stepping inside the picker's range, and Cancel / OK. Everything it knows comes from its
// `picker` (a ui::DatePicker); open it with openWith(picker). From the keyboard: arrows move the
// day, Page Up / Page Down the month, Home / End to the week's ends, Enter picks, Escape cancels.
// It fits the height it is given (its parent's, the window's): in a short window it lays itself
// out smaller, and where even that is too tall its calendar scrolls, the chosen day kept in view.
// A screen reader hears the help text as the dialog's name, and the chosen day as the grid's,
// whenever a key moves it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Dialog {
    id: dialog

    // Null until openWith() and again once closed: the dialog then shows nothing of one.
    property DatePicker picker
    property string namePrefix: "datePicker"

    // The height it may take, and whether it lays itself out smaller to fit it.
    readonly property real room: (parent ? parent.height : 800) - topMargin - bottomMargin
    readonly property bool compact: room < 520
    // Each week's row: 40 high, in a short window as high as the room left for six of them allows,
    // but never under 28 (the calendar then scrolls).
    readonly property real cellHeight: compact
        ? Math.max(28, Math.min(40, Math.floor((room - implicitHeaderHeight - implicitFooterHeight - topPadding
                                                - bottomPadding - monthRow.implicitHeight - weekRow.implicitHeight
                                                - 2 * calendar.spacing - grid.topPadding - grid.bottomPadding
                                                - 5 * grid.spacing) / 6)))
        : 40

    function openWith(newPicker) {
        if (!newPicker)
            return;
        picker = newPicker;
        open();
    }

    // Scrolls the calendar so that the chosen day's week is in view.
    function revealChosen() {
        const cells = grid.contentItem ? grid.contentItem.children : [];
        for (let i = 0; i < cells.length; ++i) {
            const cell = cells[i];
            if (!cell.chosen)
                continue;
            const top = cell.mapToItem(calendar, 0, 0).y;
            const bottom = top + cell.height;
            if (top < calendarView.contentY)
                calendarView.contentY = top;
            else if (bottom > calendarView.contentY + calendarView.height)
                calendarView.contentY = Math.min(bottom - calendarView.height,
                                                 Math.max(0, calendarView.contentHeight - calendarView.height));
            return;
        }
    }

    objectName: namePrefix
    title: picker ? picker.helpText : ""
    // Give it as parent the item it is to be centred on (a dialog's root filling the window).
    anchors.centerIn: parent
    modal: true
    width: 360
    height: Math.min(implicitHeight, room)
    margins: 8
    padding: compact ? 8 : 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true
    onOpened: {
        grid.keyboardUsed = false;
        grid.forceActiveFocus();
        revealChosen();
    }
    Overlay.modal: DialogScrim {}
    onClosed: {
        if (picker)
            picker.cancel();
        picker = null;
    }
    background: ElevatedSurface {}

    header: ColumnLayout {
        spacing: dialog.compact ? 2 : 12
        Label {
            objectName: dialog.namePrefix + ".help"
            Layout.topMargin: dialog.compact ? 12 : 20
            Layout.leftMargin: 24
            textFormat: Text.PlainText
            text: dialog.picker ? dialog.picker.helpText : ""
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }
        Label {
            objectName: dialog.namePrefix + ".chosen"
            Layout.leftMargin: 24
            textFormat: Text.PlainText
            text: dialog.picker ? dialog.picker.chosenText : ""
            font.pixelSize: dialog.compact ? 22 : 32
            color: Theme.onSurface
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: dialog.compact ? 6 : 0
            implicitHeight: 1
            color: Theme.outlineVariant
        }
    }

    contentItem: Flickable {
        id: calendarView
        objectName: dialog.namePrefix + ".calendar"
        implicitHeight: calendar.implicitHeight
        contentHeight: calendar.implicitHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: calendarView.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: calendar
            width: calendarView.width - (calendarView.interactive ? 12 : 0)
            spacing: 4
            RowLayout {
                id: monthRow
                Layout.fillWidth: true
                Label {
                    objectName: dialog.namePrefix + ".month"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    textFormat: Text.PlainText
                    text: dialog.picker ? dialog.picker.monthTitle : ""
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.onSurfaceVariant
                }
                IconButton {
                    objectName: dialog.namePrefix + ".previous"
                    Layout.preferredHeight: dialog.compact ? 36 : -1
                    enabled: dialog.picker ? dialog.picker.canGoBack : false
                    font.pixelSize: 24
                    text: Icons.chevronLeft
                    tip: "Previous month"
                    onClicked: dialog.picker.previousMonth()
                }
                IconButton {
                    objectName: dialog.namePrefix + ".next"
                    Layout.preferredHeight: dialog.compact ? 36 : -1
                    enabled: dialog.picker ? dialog.picker.canGoForward : false
                    font.pixelSize: 24
                    text: Icons.chevronRight
                    tip: "Next month"
                    onClicked: dialog.picker.nextMonth()
                }
            }
            DayOfWeekRow {
                id: weekRow
                Layout.fillWidth: true
                locale: Qt.locale("en_US") // qmllint disable type
                delegate: Label {
                    required property string shortName
                    textFormat: Text.PlainText
                    text: shortName.charAt(0)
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
                // The weeks' rows touch in a short window: each day's circle keeps its own margin.
                spacing: dialog.compact ? 0 : undefined
                focus: true
                Accessible.role: Accessible.List
                // Qt's interface would give the control its type's role.
                AccessibleRole.role: Accessible.List
                Accessible.name: !dialog.picker ? "" : dialog.picker.hasChoice ? dialog.picker.chosenText : dialog.picker.monthTitle
                Accessible.description: dialog.picker ? dialog.picker.monthTitle : ""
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
                    Qt.callLater(dialog.revealChosen); // qmllint disable type
                }
                locale: Qt.locale("en_US") // qmllint disable type
                year: dialog.picker ? dialog.picker.shownYear : 2000
                month: (dialog.picker ? dialog.picker.shownMonth : 1) - 1  // the grid counts months from 0
                // Not a bound file: Qt 6.4's MonthGrid sets a context property ("pressed") on each day
                // cell it holds when it completes, which the context of a bound cell refuses with a
                // warning per cell. The cells read the dialog's and the grid's ids, which the engine
                // finds; the linter calls the first read of each binding unqualified.
                delegate: Item {
                    id: cell
                    required property var model
                    readonly property bool inMonth: model.month === grid.month
                    readonly property bool selectable: inMonth && dialog.picker // qmllint disable unqualified
                        ? dialog.picker.isSelectable(model.year, model.month + 1, model.day) : false
                    // chosenText changes with the choice: reading it re-runs the binding.
                    readonly property bool chosen: dialog.picker !== null && dialog.picker.chosenText !== "" && inMonth // qmllint disable unqualified
                        && dialog.picker.isChosen(model.year, model.month + 1, model.day)
                    objectName: inMonth ? dialog.namePrefix + ".day" + model.day : "" // qmllint disable unqualified
                    implicitHeight: dialog.cellHeight // qmllint disable unqualified
                    implicitWidth: 40
                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(36, cell.height - 4)
                        height: width
                        radius: width / 2
                        visible: cell.inMonth
                        color: cell.chosen ? Theme.primary : "transparent"
                        border.width: !cell.chosen && dialog.picker // qmllint disable unqualified
                            && dialog.picker.isToday(cell.model.year, cell.model.month + 1, cell.model.day) ? 1 : 0
                        border.color: Theme.primary
                        FocusRing {
                            objectName: cell.objectName.length > 0 ? cell.objectName + ".focusRing" : ""
                            shown: cell.chosen && grid.activeFocus && grid.keyboardUsed // qmllint disable unqualified
                            cornerRadius: parent.radius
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
                        onClicked: dialog.picker.choose(cell.model.year, cell.model.month + 1, cell.model.day) // qmllint disable unqualified
                        Accessible.role: Accessible.ListItem
                        // The days of the months around it are blank cells: not offered.
                        Accessible.ignored: !cell.inMonth
                        Accessible.name: cell.model.day + " " + (dialog.picker ? dialog.picker.monthTitle : "")
                        Accessible.selectable: true
                        Accessible.selected: cell.chosen
                        Accessible.onPressAction: if (enabled) clicked(null)
                    }
                }
            }
        }
    }

    footer: DialogButtons {
        rightPadding: 12
        topPadding: 0
        bottomPadding: dialog.compact ? 4 : 8
        TextButton {
            objectName: dialog.namePrefix + ".cancel"
            text: "Cancel"
            onClicked: dialog.close()
        }
        TextButton {
            objectName: dialog.namePrefix + ".ok"
            enabled: dialog.picker ? dialog.picker.hasChoice : false
            text: "OK"
            onClicked: {
                dialog.picker.accept();
                dialog.close();
            }
        }
    }
}
