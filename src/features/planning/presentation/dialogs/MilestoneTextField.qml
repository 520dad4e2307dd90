// A labelled text field of the milestone dialogs: the shared field with the label above, an icon
// and an optional fixed prefix inside, the hint, and the check's text under it. The typed text is
// named after `namePrefix` itself, its check "<namePrefix>.check".
pragma ComponentBehavior: Bound

import QtQuick
import Kestrune

OutlinedTextField {
    property string icon
    property bool fieldEnabled: true

    leadingIcon: icon
    inputEnabled: fieldEnabled
    inputName: namePrefix
    errorName: namePrefix + ".check"
}
