// A text field with the themes' outline (radius 8): a label above, a leading icon, an optional
// trailing item, and an error line below that turns the outline to the error colour.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: field

    property string label
    property string hint
    property string leadingIcon: ""
    property string errorText: ""
    property bool masked: false
    // Only the input: a trailing button (paste) can stay usable while the text is locked.
    property bool inputEnabled: true
    property string namePrefix: "field"
    property alias text: input.text
    property alias input: input
    property alias trailing: trailingSlot.data
    signal accepted()

    spacing: 4

    Label {
        textFormat: Text.PlainText
        text: field.label
        font.pixelSize: 12
        color: field.errorText.length > 0 ? Theme.error : (input.activeFocus ? Theme.primary : Theme.onSurfaceVariant)
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 52
        radius: Theme.inputRadius
        color: Theme.surfaceContainerHighest
        opacity: field.inputEnabled ? 1 : 0.6
        border.width: input.activeFocus || field.errorText.length > 0 ? 2 : 1
        border.color: field.errorText.length > 0 ? Theme.error : (input.activeFocus ? Theme.primary : Theme.outline)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 12

            MaterialIcon {
                visible: field.leadingIcon.length > 0
                icon: field.leadingIcon
                size: 22
            }
            TextInput {
                id: input
                objectName: field.namePrefix + ".input"
                activeFocusOnTab: true
                Layout.fillWidth: true
                clip: true
                font.pixelSize: 16
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                echoMode: field.masked ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                enabled: field.inputEnabled
                onAccepted: field.accepted()

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: input.text.length === 0
                    textFormat: Text.PlainText
                    text: field.hint
                    font: input.font
                    color: Theme.onSurfaceVariant
                    opacity: 0.7
                    elide: Text.ElideRight
                    width: parent.width
                }
            }
            Item {
                id: trailingSlot
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
    }
    Label {
        objectName: field.namePrefix + ".error"
        Layout.fillWidth: true
        visible: field.errorText.length > 0
        textFormat: Text.PlainText
        text: field.errorText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.error
    }
}
