// A drop-down in the outlined look whose texts are all plain: the field, and its list on a raised
// surface that every renderer draws. `hint` stands in the field while `displayText` is empty.
// A `delegate` of its own must keep its texts plain too (start from DropDownEntry). A screen reader
// names it by its `label` (the words beside it) and reads the chosen entry from the field.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

ComboBox {
    id: box

    property string hint: ""
    property string label: ""

    implicitHeight: 48
    font.pixelSize: 15
    Accessible.role: Accessible.ComboBox
    Accessible.name: label !== "" ? label : (displayText.length > 0 ? displayText : hint)

    indicator: MaterialIcon {
        x: box.mirrored ? 12 : box.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        icon: Icons.arrowDropDown
        size: 22
        opacity: box.enabled ? 1 : 0.38
    }
    contentItem: Text {
        leftPadding: box.mirrored ? box.indicator.width + 16 : 12
        rightPadding: box.mirrored ? 12 : box.indicator.width + 16
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: box.displayText.length > 0 ? box.displayText : box.hint
        font: box.font
        color: box.displayText.length > 0 ? Theme.onSurface : Theme.onSurfaceVariant
        opacity: box.enabled ? 1 : 0.38
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    background: Rectangle {
        radius: Theme.inputRadius
        color: "transparent"
        border.width: box.activeFocus ? 2 : 1
        border.color: box.activeFocus ? Theme.primary : Theme.outline
    }
    // Takes the row as `model`: a list's entry is its modelData, an item model's rows have roles.
    delegate: DropDownEntry {
        required property var model
        required property int index
        width: ListView.view ? ListView.view.width : box.width
        text: box.textRole ? (Array.isArray(box.model) ? model.modelData[box.textRole] : model[box.textRole]) : model.modelData
        current: box.currentIndex === index
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
    }
    // The keys move the highlight through the open list: the entry they reach is scrolled into view.
    property bool keysMoving: false
    Keys.onPressed: (event) => { box.keysMoving = true; event.accepted = false; }
    Keys.onReleased: (event) => { box.keysMoving = false; event.accepted = false; }
    onHighlightedIndexChanged: {
        if (box.keysMoving && box.highlightedIndex >= 0)
            entries.positionViewAtIndex(box.highlightedIndex, ListView.Contain);
    }

    popup: Popup {
        y: box.height + 4
        width: box.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, box.Window.height - topMargin - bottomMargin)
        topMargin: 12
        bottomMargin: 12
        padding: 0
        topPadding: 8
        bottomPadding: 8

        contentItem: Item {
            implicitHeight: entries.contentHeight

            ListView {
                id: entries
                objectName: box.objectName.length > 0 ? box.objectName + ".list" : ""
                anchors.fill: parent
                clip: true
                // Qt 6.4's type information does not describe the delegate model's type.
                model: box.delegateModel // qmllint disable type
                currentIndex: box.highlightedIndex
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                // A bar to drag whenever the entries do not all fit.
                ScrollBar.vertical: ScrollBar {
                    id: scrollBar
                    objectName: box.objectName.length > 0 ? box.objectName + ".scrollBar" : ""
                    policy: entries.contentHeight > entries.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
            }
            // The box brings the entry the pointer newly hovers into view, which stops a moving
            // list: while the wheel, the touchpad or a drag moves it, this takes the hover from the
            // entries passing under the pointer (the one under it is hovered once the list rests).
            // Presses and the wheel go through.
            MouseArea {
                anchors.fill: entries
                anchors.rightMargin: scrollBar.width
                acceptedButtons: Qt.NoButton
                hoverEnabled: entries.moving
                scrollGestureEnabled: false
                onWheel: (wheel) => { wheel.accepted = false; }
            }
        }
        // The highest container stands apart from a dialog's surface as well as from the screen's.
        background: ElevatedSurface {
            radius: 4
            color: Theme.surfaceContainerHighest
            elevation: 2
        }
    }
}
