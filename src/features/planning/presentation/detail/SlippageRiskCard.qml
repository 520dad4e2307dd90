// One slippage risk: icon, title and severity chip, the explanation, up to three evidence chips
// and the recommended actions, in the severity's colours.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: riskCard

    // The card's row: the risk list's roles (colours are theme role names); evidence is a list of
    // label and value, actions of title, description and icon.
    required property string icon
    required property string title
    required property string explanation
    required property string background
    required property string foreground
    required property string chipLabel
    required property string chipColor
    required property string chipTextColor
    required property var evidence
    required property var actions
    property string namePrefix: "riskCard"
    // The severity's colour at a tone whose 70 % shade still reads on an evidence chip, which is
    // tinted by that colour itself: picked from the shade, then once more from the first pick.
    readonly property color fg: readable(readable(Theme.tone.of(foreground)))

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function readable(c) {
        const picked = Theme.textOn(alpha(c, 0.7), alpha(c, 0.1), Theme.tone.of(riskCard.background))
        return Qt.rgba(picked.r, picked.g, picked.b, 1)
    }

    objectName: namePrefix
    radius: Theme.cardRadius
    color: Theme.tone.of(riskCard.background)
    implicitHeight: column.implicitHeight + 32
    clip: true

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            // Top-aligned: a title that wraps grows downwards and leaves the icon and chip in place.
            MaterialIcon {
                Layout.alignment: Qt.AlignTop
                iconName: riskCard.icon
                size: 20
                color: riskCard.fg
            }
            Label {
                objectName: riskCard.namePrefix + ".title"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                textFormat: Text.PlainText
                text: riskCard.title
                font.pixelSize: 14; font.weight: Font.DemiBold
                color: riskCard.fg
                wrapMode: Text.Wrap
            }
            Rectangle {
                Layout.alignment: Qt.AlignTop
                radius: 12
                color: Theme.tone.of(riskCard.chipColor)
                implicitWidth: chipText.implicitWidth + 16
                implicitHeight: chipText.implicitHeight + 6
                Label {
                    id: chipText
                    objectName: riskCard.namePrefix + ".severity"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: riskCard.chipLabel
                    font.pixelSize: 11; font.weight: Font.Medium
                    color: Theme.textOn(Theme.tone.of(riskCard.chipTextColor), Theme.tone.of(riskCard.chipColor))
                }
            }
        }
        SelectableText {
            objectName: riskCard.namePrefix + ".explanation"
            Layout.fillWidth: true
            text: riskCard.explanation
            font.pixelSize: 12
            color: riskCard.alpha(riskCard.fg, 0.9)
            wrapMode: TextEdit.Wrap
        }
        Flow {
            Layout.fillWidth: true
            visible: riskCard.evidence.length > 0
            spacing: 6
            Repeater {
                model: riskCard.evidence
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: riskCard.namePrefix + ".evidence." + index
                    radius: 8
                    color: riskCard.alpha(riskCard.fg, 0.1)
                    implicitWidth: chipRow.implicitWidth + 12
                    implicitHeight: chipRow.implicitHeight + 6
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        Label {
                            textFormat: Text.PlainText
                            text: chip.modelData.label + ": "
                            font.pixelSize: 11
                            color: riskCard.alpha(riskCard.fg, 0.7)
                        }
                        SelectableText {
                            objectName: chip.objectName + ".value"
                            text: chip.modelData.value
                            font.pixelSize: 11; font.weight: Font.DemiBold
                            color: riskCard.fg
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: riskCard.namePrefix + ".actions"
            Layout.fillWidth: true
            visible: riskCard.actions.length > 0
            radius: 8
            color: riskCard.alpha(riskCard.fg, 0.08)
            border.color: riskCard.alpha(riskCard.fg, 0.2)
            border.width: 1
            implicitHeight: actionList.implicitHeight + 24
            ColumnLayout {
                id: actionList
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Row {
                    spacing: 6
                    MaterialIcon { icon: Icons.lightbulbOutline; size: 14; color: riskCard.fg }
                    Label { text: "Actions"; font.pixelSize: 11; font.weight: Font.DemiBold; color: riskCard.fg }
                }
                Repeater {
                    model: riskCard.actions
                    delegate: RowLayout {
                        id: action
                        required property var modelData
                        required property int index
                        objectName: riskCard.namePrefix + ".action." + index
                        Layout.fillWidth: true
                        spacing: 8
                        MaterialIcon {
                            Layout.alignment: Qt.AlignTop
                            iconName: action.modelData.icon
                            size: 14
                            color: riskCard.alpha(riskCard.fg, 0.7)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            SelectableText {
                                objectName: riskCard.namePrefix + ".action." + action.index + ".title"
                                Layout.fillWidth: true
                                text: action.modelData.title
                                font.pixelSize: 12; font.weight: Font.DemiBold
                                color: riskCard.fg
                                wrapMode: TextEdit.Wrap
                            }
                            SelectableText {
                                objectName: riskCard.namePrefix + ".action." + action.index + ".description"
                                Layout.fillWidth: true
                                text: action.modelData.description
                                font.pixelSize: 11
                                color: riskCard.alpha(riskCard.fg, 0.7)
                                wrapMode: TextEdit.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
