// The value label of a slider: the value's text over the handle, following it, while the slider
// is dragged, hovered or has the keyboard's focus. Declare it inside the slider it labels.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Kestrune

PlainToolTip {
    required property Slider slider

    x: slider.handle ? slider.handle.x + (slider.handle.width - width) / 2 : 0
    y: (slider.handle ? slider.handle.y : 0) - height - 6
    delay: 0
    visible: slider.pressed || slider.hovered || slider.visualFocus
}
