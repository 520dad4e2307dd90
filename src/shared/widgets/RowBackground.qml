// The Material item delegate's background (highlight colour, delegate height and ripple) for our
// list rows, with the ripple made only while the row is pressed, hovered or focused: the style's own
// ripple costs each row a row-wide pixmap under the software renderer even when it never shows.
pragma ComponentBehavior: Bound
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
    readonly property bool rippleLoaded: rippleHost.ripple !== null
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
        updateRipple();
    }
    onRippleFadingChanged: updateRipple()
    Component.onCompleted: updateRipple()

    // Makes the ripple while it is active or fading and drops it after. Made here, not by a Loader:
    // Qt 6.4's Loader refuses a component of a file whose components are bound.
    function updateRipple() {
        const wanted = rippleActive || rippleFading;
        if (wanted && !rippleHost.ripple) {
            rippleHost.ripple = rippleComponent.createObject(rippleHost);
        } else if (!wanted && rippleHost.ripple) {
            const gone = rippleHost.ripple;
            rippleHost.ripple = null;
            gone.visible = false;
            gone.parent = null;
            gone.destroy();
        }
    }

    Timer {
        id: fadeOut
        interval: 1000
        onTriggered: background.rippleFading = false
    }

    // Holds the ripple under the focus ring.
    Item {
        id: rippleHost
        property Item ripple: null
        anchors.fill: parent
    }
    Component {
        id: rippleComponent
        Ripple {
            anchors.fill: parent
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
