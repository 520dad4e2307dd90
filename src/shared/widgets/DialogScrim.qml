// The dim layer behind a modal dialog: the theme's scrim, dark in both themes (the style's dark
// default is a light veil that washes out the dialog's text).
pragma ComponentBehavior: Bound
import QtQuick
import Kestrune

Rectangle {
    color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, 0.4)
}
