// One chip of the milestone filter row: the label and a count badge. To a screen reader one of a
// group of radio buttons, named by both, checked while its filter is chosen.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kestrune

AbstractButton {
    id: chip

    property string label
    property int count
    property bool selected
    property bool warning
    signal tapped()

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    onClicked: chip.tapped()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.RadioButton
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.RadioButton
    Accessible.name: chip.label + ", " + chip.count
    Accessible.checkable: true
    Accessible.checked: chip.selected
    Accessible.onPressAction: if (chip.enabled) chip.clicked()

    FocusRing { shown: chip.visualFocus; cornerRadius: 8 }

    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.primary : "transparent"
        border.width: chip.selected ? 0 : 1
        border.color: Theme.outline
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Label {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: chip.label
                font.pixelSize: 14
                font.weight: Font.Medium
                color: chip.selected ? Theme.onPrimary : Theme.onSurfaceVariant
            }
            Rectangle {
                objectName: chip.objectName + ".badge"
                anchors.verticalCenter: parent.verticalCenter
                radius: 10
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 4
                color: chip.selected ? Qt.rgba(Theme.onPrimary.r, Theme.onPrimary.g, Theme.onPrimary.b, 0.2)
                     : chip.warning ? Qt.rgba(Theme.caution.r, Theme.caution.g, Theme.caution.b, 0.2)
                     : Theme.surfaceContainerHighest
                Label {
                    id: badgeText
                    objectName: chip.objectName + ".count"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: chip.count
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: chip.warning ? Theme.textOn(Theme.caution, parent.color, chip.selected ? Theme.primary : Theme.surface)
                         : chip.selected ? Theme.onPrimary : Theme.onSurfaceVariant
                }
            }
        }
    }
}
