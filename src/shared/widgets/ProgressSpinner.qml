// A small circular progress indicator that turns while it shows: 16 x 16 with a stroke of 2
// unless told otherwise. Busy buttons put it in place of their icon or label.
import QtQuick
import Kestrune

SpinnerArc {
    id: spinner

    implicitWidth: 16
    implicitHeight: 16
    strokeWidth: 2
    color: Theme.primary

    RotationAnimator on rotation {
        running: spinner.visible
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
    }
}
