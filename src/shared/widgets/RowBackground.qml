// The Material item delegate's background (highlight colour, delegate height and ripple) for our
// list rows, with the ripple made only while the row is pressed, hovered or focused: the style's own
// ripple costs each row a row-wide pixmap under the software renderer even when it never shows.
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

Rectangle {
    id: background

    required property T.ItemDelegate control
    // Off for a drop-down's entries: there the pointer moves the highlight, so the row under a
    // pointer that the keys have since left shows nothing of its own.
    property bool hoverShown: true
    readonly property bool rippleActive: enabled && (control.down || control.visualFocus || (hoverShown && control.hovered))
    // True while the ripple exists; exposed for tests.
    readonly property bool rippleLoaded: ripple.status === Loader.Ready
    // The ripple stays a moment after it ends so that its fade-out still plays.
    property bool rippleFading: false

    implicitHeight: control.Material.delegateHeight
    color: control.highlighted ? control.Material.listHighlightColor : "transparent"

    onRippleActiveChanged: {
        if (rippleActive) {
            fadeOut.stop();
            rippleFading = false;
        } else {
            rippleFading = true;
            fadeOut.restart();
        }
    }

    Timer {
        id: fadeOut
        interval: 1000
        onTriggered: background.rippleFading = false
    }

    Loader {
        id: ripple
        anchors.fill: parent
        active: background.rippleActive || background.rippleFading
        sourceComponent: Ripple {
            clip: visible
            // Without a clip radius the ripple's highlight is a circle round the whole row, which the
            // software renderer draws from a pixmap of the row's width squared (6 MB for a wide row).
            // Under one pixel it paints a plain rectangle that looks the same.
            clipRadius: 0.5
            anchor: background.control
            pressed: background.control.pressed
            active: background.rippleActive
            color: background.control.Material.rippleColor
        }
    }

    FocusRing { shown: background.control.visualFocus; inside: true }
}
