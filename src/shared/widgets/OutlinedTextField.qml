// The text field of every screen, filled with the themes' outline (radius 8): a label above, a
// leading icon and a fixed prefix ("@") on the typed text's line, the hint while it is empty, an
// optional trailing item, and an error line below that turns the outline to the error colour.
// `compact` makes the small boxed field of a row (no label, the hint centred when asked).
// A screen reader names the field by its label (its hint where it has none) and reads the error,
// or else the hint, as its description.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: field

    property string label
    property string hint
    property string leadingIcon: ""
    property string prefix: ""
    property string errorText: ""
    property bool masked: false
    // Only the input: a trailing button (paste) can stay usable while the text is locked.
    property bool inputEnabled: true
    property string namePrefix: "field"
    // The object names of the typed text and of the error line.
    property string inputName: namePrefix + ".input"
    property string errorName: namePrefix + ".error"
    property bool compact: false
    property int horizontalAlignment: TextInput.AlignLeft
    property alias text: input.text
    property alias input: input
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias trailing: trailingSlot.data
    // The words a screen reader names the field by.
    property string accessibleName: label.length > 0 ? label : hint
    // The user changed the text (not a change from a binding).
    signal edited(string text)
    signal accepted()

    spacing: 4

    Label {
        objectName: field.namePrefix + ".label"
        Layout.fillWidth: true
        visible: field.label.length > 0
        textFormat: Text.PlainText
        text: field.label
        elide: Text.ElideRight
        font.pixelSize: 12
        color: field.errorText.length > 0 ? Theme.error : (input.activeFocus ? Theme.primary : Theme.onSurfaceVariant)
        // The field itself is named by it.
        Accessible.ignored: true
    }
    FieldFrame {
        objectName: field.namePrefix + ".frame"
        Layout.fillWidth: true
        implicitHeight: field.compact ? 36 : 52
        radius: field.compact ? 4 : Theme.inputRadius
        focused: input.activeFocus
        failed: field.errorText.length > 0
        usable: field.inputEnabled

        // A click anywhere in the frame (the icon, the prefix, the padding) puts the focus and the
        // cursor into the text, as a click on the text itself does.
        MouseArea {
            anchors.fill: parent
            enabled: field.inputEnabled
            cursorShape: Qt.IBeamCursor
            // Only a wider target for the text: assistive technology works with the text itself.
            Accessible.ignored: true
            onPressed: (mouse) => {
                const at = mapToItem(input, mouse.x, mouse.y);
                input.forceActiveFocus(Qt.MouseFocusReason);
                input.cursorPosition = input.positionAt(at.x, at.y);
            }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: field.compact ? 6 : 12
            anchors.rightMargin: field.compact ? 6 : 4
            spacing: 0

            MaterialIcon {
                Layout.rightMargin: 12
                visible: field.leadingIcon.length > 0
                icon: field.leadingIcon
                size: 22
            }
            Text {
                objectName: field.namePrefix + ".prefix"
                visible: field.prefix.length > 0
                textFormat: Text.PlainText
                text: field.prefix
                font: input.font
                color: Theme.onSurfaceVariant
            }
            TextInput {
                id: input
                objectName: field.inputName
                activeFocusOnTab: true
                Layout.fillWidth: true
                Layout.rightMargin: trailingSlot.implicitWidth > 0 ? 12 : 0
                clip: true
                font.pixelSize: field.compact ? 14 : 16
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                horizontalAlignment: field.horizontalAlignment
                echoMode: field.masked ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                enabled: field.inputEnabled
                onTextEdited: field.edited(text)
                onAccepted: field.accepted()
                Accessible.role: Accessible.EditableText
                Accessible.name: field.accessibleName
                Accessible.description: field.errorText.length > 0 ? field.errorText : (field.accessibleName === field.hint ? "" : field.hint)
                Accessible.editable: true

                AccessibleTextChanges { target: input }

                Text {
                    objectName: field.namePrefix + ".hint"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    visible: input.text.length === 0
                    textFormat: Text.PlainText
                    text: field.hint
                    font: input.font
                    horizontalAlignment: field.horizontalAlignment
                    color: Theme.onSurfaceVariant
                    opacity: 0.7
                    elide: Text.ElideRight
                }
            }
            Item {
                id: trailingSlot
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
    }
    SelectableText {
        objectName: field.errorName
        Layout.fillWidth: true
        visible: field.errorText.length > 0
        text: field.errorText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 12
        color: Theme.error
    }
}
