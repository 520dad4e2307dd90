// An error box: an error icon and the failure's text on the error-container colours, with the
// error's own text as a smaller details line under it when there is one. Both can be selected and
// copied; `textName` and `detailsName` are their object names.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrune

Rectangle {
    id: box

    property string text
    property string details
    property string textName: objectName + ".text"
    property string detailsName: objectName + ".details"

    visible: text !== ""
    implicitHeight: row.implicitHeight + 24
    radius: 8
    color: Theme.errorContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        MaterialIcon { Layout.alignment: Qt.AlignTop; icon: Icons.error; size: 20; color: Theme.onErrorContainer }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            SelectableText {
                objectName: box.textName
                Layout.fillWidth: true
                wrapMode: TextEdit.Wrap
                text: box.text
                color: Theme.onErrorContainer
            }
            SelectableText {
                objectName: box.detailsName
                Layout.fillWidth: true
                visible: text !== ""
                // The error's own text holds addresses without spaces: break anywhere.
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                text: box.details
                font.pixelSize: 11
                opacity: 0.8
                color: Theme.onErrorContainer
            }
        }
    }
}
