// The several-line form of OutlinedTextField: the same filled, outlined container and label, the
// text wrapped and scrolled inside a box of `lines` lines, the hint wrapped over them while it is
// empty. A screen reader names it by its label (its hint where it has none).
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: field

    property string label
    property string hint
    property int lines: 3
    property bool inputEnabled: true
    property string namePrefix: "field"
    property string inputName: namePrefix + ".input"
    property alias text: input.text
    property alias input: input
    // The words a screen reader names the field by.
    property string accessibleName: label.length > 0 ? label : hint
    // The user changed the text.
    signal edited(string text)

    spacing: 4

    Label {
        Layout.fillWidth: true
        visible: field.label.length > 0
        textFormat: Text.PlainText
        text: field.label
        elide: Text.ElideRight
        font.pixelSize: 12
        color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        // The field itself is named by it.
        Accessible.ignored: true
    }
    FieldFrame {
        objectName: field.namePrefix + ".frame"
        Layout.fillWidth: true
        implicitHeight: field.lines * fontMetrics.lineSpacing + 32
        focused: input.activeFocus
        usable: field.inputEnabled

        FontMetrics { id: fontMetrics; font: input.font }

        // A click in the frame's padding puts the focus and the cursor into the text, at the
        // nearest place, as a click on the text does.
        MouseArea {
            anchors.fill: parent
            enabled: field.inputEnabled
            cursorShape: Qt.IBeamCursor
            // Only a wider target for the text: assistive technology works with the text itself.
            Accessible.ignored: true
            onPressed: (mouse) => {
                const at = mapToItem(input, mouse.x, mouse.y);
                // Above or below the shown lines, the nearest place is on the nearest shown line.
                const y = Math.max(scroller.contentY, Math.min(at.y, scroller.contentY + scroller.height - 1));
                input.forceActiveFocus(Qt.MouseFocusReason);
                input.cursorPosition = input.positionAt(at.x, y);
            }
        }
        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 16
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            contentWidth: width
            contentHeight: input.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            // Keeps the cursor in view while typing or moving it.
            function follow(rect) {
                if (rect.y < contentY)
                    contentY = rect.y;
                else if (rect.y + rect.height > contentY + height)
                    contentY = rect.y + rect.height - height;
            }

            TextEdit {
                id: input
                objectName: field.inputName
                width: scroller.width
                // At least as tall as the box, so that a click below the last line lands in the text.
                height: Math.max(implicitHeight, scroller.height)
                activeFocusOnTab: true
                // Tab moves on to the next control, as in a form; the field takes no tab characters.
                Keys.onTabPressed: input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: input.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 16
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                enabled: field.inputEnabled
                selectByMouse: true
                onCursorRectangleChanged: scroller.follow(cursorRectangle)
                onTextChanged: if (activeFocus) field.edited(text)
                Accessible.role: Accessible.EditableText
                Accessible.name: field.accessibleName
                Accessible.description: field.accessibleName === field.hint ? "" : field.hint
                Accessible.editable: true
                Accessible.multiLine: true

                AccessibleTextChanges { target: input }

                Text {
                    objectName: field.namePrefix + ".hint"
                    width: parent.width
                    visible: input.text.length === 0
                    textFormat: Text.PlainText
                    text: field.hint
                    font: input.font
                    wrapMode: Text.Wrap
                    maximumLineCount: field.lines
                    elide: Text.ElideRight
                    color: Theme.onSurfaceVariant
                    opacity: 0.7
                }
            }
        }
    }
}
