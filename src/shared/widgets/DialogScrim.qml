// The dim layer behind a modal dialog: the theme's scrim, dark in both themes (the style's dark
// default is a light veil that washes out the dialog's text).
import QtQuick

Rectangle {
    color: Qt.rgba(theme.scrim.r, theme.scrim.g, theme.scrim.b, 0.4)
}
