// A labelled text field of the milestone dialogs: the label above, an icon and an optional fixed
// prefix inside, the hint, and the check's text under it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

ColumnLayout {
    id: field

    property string namePrefix
    property string label
    property string hint
    property string icon
    property string prefix
    property string errorText
    property alias text: input.text
    property bool fieldEnabled: true
    readonly property alias input: input

    signal edited(string text)
    signal accepted()

    spacing: 4

    Label {
        textFormat: Text.PlainText
        text: field.label
        font.pixelSize: 12
        color: field.errorText !== "" ? Theme.error : Theme.onSurfaceVariant
    }
    TextField {
        id: input
        objectName: field.namePrefix
        enabled: field.fieldEnabled
        Layout.fillWidth: true
        placeholderText: field.hint
        leftPadding: (field.icon !== "" ? 40 : 12) + prefixLabel.implicitWidth
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()
        Label {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: field.icon !== ""
            font.family: "Material Icons"
            font.pixelSize: 20
            textFormat: Text.PlainText
            text: field.icon
            color: Theme.onSurfaceVariant
        }
        Label {
            id: prefixLabel
            x: field.icon !== "" ? 40 : 12
            // On the typed text's line: the field's padding above and below differ.
            y: input.topPadding
            height: input.height - input.topPadding - input.bottomPadding
            verticalAlignment: input.verticalAlignment
            textFormat: Text.PlainText
            text: field.prefix
            font: input.font
            color: Theme.onSurfaceVariant
        }
    }
    Label {
        objectName: field.namePrefix + ".check"
        visible: field.errorText !== ""
        textFormat: Text.PlainText
        text: field.errorText
        font.pixelSize: 12
        color: Theme.error
    }
}
