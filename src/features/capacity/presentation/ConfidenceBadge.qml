// How far an FTE estimate can be trusted, as a small rounded label.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

Label {
    id: badge

    property color fill
    property color ink
    textFormat: Text.PlainText
    font.pixelSize: 11
    leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
    color: ink
    background: Rectangle { radius: 4; color: badge.fill }
}
