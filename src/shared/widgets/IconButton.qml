// A tool button that shows one glyph of the icon font (its `text`, one of Icons)
// as plain text, with a tool tip (`tip`), which is also the name a screen reader speaks. Its hover
// and press circle is our own: the style's unclipped ripple is drawn at the window's corner by the
// software renderer.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kestrune

ToolButton {
    id: button

    property string tip: ""

    font.pixelSize: 24

    // The circle (at most 40 px) sits in the middle of the touch target; the insets place it, as
    // the control would override the background's own position. The size leaves them out.
    readonly property real circle: Math.min(40, width, height)
    implicitWidth: Math.max(Material.touchTarget, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Material.touchTarget, implicitContentHeight + topPadding + bottomPadding)
    leftInset: (width - circle) / 2
    rightInset: (width - circle) / 2
    topInset: (height - circle) / 2
    bottomInset: (height - circle) / 2

    // Enter runs a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: if (button.enabled) button.clicked()

    contentItem: MaterialIcon {
        icon: button.text
        size: button.font.pixelSize
        color: button.enabled ? button.Material.foreground : button.Material.hintTextColor
    }
    background: ButtonBackground {
        control: button
        stateColor: Theme.onSurfaceVariant
        FocusRing { owner: button; shown: button.visualFocus; cornerRadius: parent.radius }
    }
    PlainToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }
}
