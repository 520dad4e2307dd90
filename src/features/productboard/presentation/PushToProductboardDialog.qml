// The push to Productboard dialog over a PushToProductboardViewModel: the parent feature, the
// initial status for new sub-features, the milestones to push, then one result per pushed
// milestone. The root fills the window; the panel sits in the middle over a scrim.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Item {
    id: root

    required property PushToProductboardViewModel viewModel
    property bool closing: false
    readonly property int body: viewModel.body

    // The dialog opens once the root stands in a window (a popup needs one).
    readonly property var hostWindow: Window.window
    onHostWindowChanged: if (hostWindow && !closing && !dialog.opened) dialog.open()

    objectName: "pushToProductboard"

    Connections {
        target: root.viewModel
        function onFinished() {
            root.closing = true;
            dialog.close();
        }
    }

    // A check box drawn from the icon font: the style's check mark is a tinted image, which leaks
    // its texture in Qt 6.4.
    component TickBox: AbstractButton {
        id: tick
        checkable: true
        implicitWidth: 40
        implicitHeight: 40
        Accessible.role: Accessible.CheckBox
        // Qt's interface would give the control its type's role.
        AccessibleRole.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: checked
        Accessible.onPressAction: { tick.toggle(); tick.toggled(); }
        Accessible.onToggleAction: { tick.toggle(); tick.toggled(); }
        FocusRing { shown: tick.visualFocus; cornerRadius: 20 }
        contentItem: MaterialIcon {
            icon: tick.checked ? Icons.checkBox : Icons.checkBoxOutlineBlank
            size: 24
            color: tick.checked ? Theme.primary : Theme.onSurfaceVariant
        }
    }

    Dialog {
        id: dialog
        objectName: "pushToProductboard.dialog"
        // The title names the dialog to a screen reader; it is shown in the content, not a header.
        title: root.viewModel.title
        header: null
        parent: root
        anchors.centerIn: parent
        width: Math.min(500, root.width - 32)
        height: Math.min(600, root.height - 32)
        modal: true
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: DialogScrim {}
        onClosed: if (!root.closing) root.viewModel.close()
        onOpened: if (parentBox.visible) parentBox.forceActiveFocus()
        background: ElevatedSurface {}

        contentItem: ColumnLayout {
            spacing: 16

            RowLayout {
                spacing: 12
                MaterialIcon { icon: Icons.upload; size: 24; color: Theme.primary }
                Label {
                    objectName: "pushToProductboard.title"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: root.viewModel.title
                    font.pixelSize: 24
                    color: Theme.onSurface
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "pushToProductboard.loading"
                    anchors.centerIn: parent
                    visible: root.body === PushToProductboardViewModel.Loading
                    running: visible
                }

                ColumnLayout {
                    id: errorView
                    objectName: "pushToProductboard.errorView"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: root.body === PushToProductboardViewModel.Error
                    spacing: 12
                    readonly property bool needsSignIn: root.viewModel.signInNotice.shown
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        visible: !errorView.needsSignIn
                        icon: Icons.error
                        size: 48
                        color: Theme.error
                    }
                    SelectableText {
                        objectName: "pushToProductboard.loadError"
                        Layout.fillWidth: true
                        visible: !errorView.needsSignIn
                        horizontalAlignment: TextEdit.AlignHCenter
                        wrapMode: TextEdit.Wrap
                        text: root.viewModel.errorText
                        color: Theme.error
                    }
                    SelectableText {
                        objectName: "pushToProductboard.loadErrorDetails"
                        Layout.fillWidth: true
                        visible: text !== ""
                        horizontalAlignment: TextEdit.AlignHCenter
                        // The error's own text holds addresses without spaces: break anywhere.
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                        text: root.viewModel.errorDetails
                        font.pixelSize: 11
                        color: Theme.onSurfaceVariant
                    }
                    FilledButton {
                        objectName: "pushToProductboard.retry"
                        Layout.alignment: Qt.AlignHCenter
                        visible: root.viewModel.canRetry
                        glyph: Icons.refresh
                        text: "Try again"
                        onClicked: root.viewModel.retry()
                    }
                    SignInNotice {
                        Layout.fillWidth: true
                        namePrefix: "pushToProductboard"
                        notice: root.viewModel.signInNotice
                    }
                }

                Flickable {
                    objectName: "pushToProductboard.form"
                    anchors.fill: parent
                    visible: root.body === PushToProductboardViewModel.Form
                    contentHeight: form.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    ColumnLayout {
                        id: form
                        width: parent.width
                        spacing: 8

                        Label {
                            id: parentLabel
                            textFormat: Text.PlainText
                            text: "Parent Feature"
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.onSurface
                        }
                        DropDown {
                            id: parentBox
                            Layout.fillWidth: true
                            // The form shows once the features are loaded, maybe after the dialog.
                            onVisibleChanged: if (visible && dialog.opened) forceActiveFocus()
                            objectName: "pushToProductboard.parent"
                            label: parentLabel.text
                            hint: "Select a feature"
                            displayText: root.viewModel.parentText
                            model: root.viewModel.featureItems
                            currentIndex: root.viewModel.parentIndex
                            onActivated: (i) => root.viewModel.selectParentFeature(i)
                            delegate: ItemDelegate {
                                id: featureRow
                                required property int index
                                required property string name
                                required property int depth
                                required property bool isRoot
                                required property string parentText
                                objectName: "pushToProductboard.feature." + index
                                width: parentBox.popup.width
                                highlighted: parentBox.highlightedIndex === index
                                background: RowBackground { control: featureRow; hoverShown: false }
                                Accessible.role: Accessible.ListItem
                                Accessible.name: name
                                Accessible.description: parentText
                                Accessible.selectable: true
                                Accessible.selected: parentBox.currentIndex === index
                                Accessible.onPressAction: featureRow.clicked()
                                contentItem: RowLayout {
                                    spacing: 8
                                    Item { implicitWidth: 16 * featureRow.depth; visible: featureRow.depth > 0 }
                                    MaterialIcon {
                                        icon: featureRow.isRoot ? Icons.folder : Icons.subdirectoryArrowRight
                                        size: 16
                                        color: featureRow.isRoot ? Theme.primary : Theme.onSurfaceVariant
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Label {
                                            Layout.fillWidth: true
                                            textFormat: Text.PlainText
                                            text: featureRow.name
                                            font.weight: featureRow.isRoot ? 600 : 400
                                            color: Theme.onSurface
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            visible: featureRow.parentText.length > 0
                                            textFormat: Text.PlainText
                                            text: featureRow.parentText
                                            font.pixelSize: 11
                                            color: Theme.onSurfaceVariant
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: "Milestones will be created as sub-features under this feature"
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            visible: root.viewModel.showInitialStatus
                            spacing: 8
                            Label {
                                id: statusLabel
                                textFormat: Text.PlainText
                                text: "Initial Status"
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: Theme.onSurface
                            }
                            DropDown {
                                id: statusBox
                                Layout.fillWidth: true
                                objectName: "pushToProductboard.status"
                                label: statusLabel.text
                                hint: "Select initial status"
                                displayText: root.viewModel.initialStatusText
                                model: root.viewModel.statusItems
                                currentIndex: root.viewModel.initialStatusIndex
                                onActivated: (i) => root.viewModel.selectInitialStatus(i)
                                delegate: ItemDelegate {
                                    id: statusRow
                                    required property int index
                                    required property string name
                                    required property color color
                                    objectName: "pushToProductboard.statusItem." + index
                                    width: statusBox.popup.width
                                    highlighted: statusBox.highlightedIndex === index
                                    background: RowBackground { control: statusRow; hoverShown: false }
                                    Accessible.role: Accessible.ListItem
                                    Accessible.name: name
                                    Accessible.selectable: true
                                    Accessible.selected: statusBox.currentIndex === index
                                    Accessible.onPressAction: statusRow.clicked()
                                    contentItem: RowLayout {
                                        spacing: 8
                                        Rectangle { width: 12; height: 12; radius: 6; color: statusRow.color }
                                        Label {
                                            Layout.fillWidth: true
                                            textFormat: Text.PlainText
                                            text: statusRow.name
                                            color: Theme.onSurface
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: "Status for new milestones. Existing links will not have their status changed."
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }

                        ColumnLayout {
                            objectName: "pushToProductboard.milestones"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            visible: root.viewModel.showMilestones
                            spacing: 0
                            Label {
                                Layout.bottomMargin: 4
                                textFormat: Text.PlainText
                                text: "Milestones to Push"
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: Theme.onSurface
                            }
                            Repeater {
                                model: root.viewModel.milestoneRows
                                delegate: RowLayout {
                                    id: milestoneRow
                                    required property int index
                                    required property string title
                                    required property bool ticked
                                    required property bool linked
                                    required property string actionText
                                    required property color color
                                    Layout.fillWidth: true
                                    spacing: 4
                                    TickBox {
                                        objectName: "pushToProductboard.tick." + milestoneRow.index
                                        checked: milestoneRow.ticked
                                        Accessible.name: milestoneRow.title
                                        Accessible.description: milestoneRow.actionText
                                        onToggled: root.viewModel.setMilestoneTicked(milestoneRow.index, checked)
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Label {
                                            Layout.fillWidth: true
                                            textFormat: Text.PlainText
                                            text: milestoneRow.title
                                            color: Theme.onSurface
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            objectName: "pushToProductboard.action." + milestoneRow.index
                                            textFormat: Text.PlainText
                                            text: milestoneRow.actionText
                                            font.pixelSize: 12
                                            color: milestoneRow.color
                                        }
                                    }
                                    MaterialIcon {
                                        icon: milestoneRow.linked ? Icons.sync : Icons.add
                                        size: 20
                                        color: milestoneRow.color
                                    }
                                }
                            }
                        }

                        ErrorBox {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            objectName: "pushToProductboard.formError"
                            text: root.viewModel.errorText
                            details: root.viewModel.errorDetails
                        }
                    }
                }

                ColumnLayout {
                    objectName: "pushToProductboard.results"
                    anchors.fill: parent
                    visible: root.body === PushToProductboardViewModel.Results
                    spacing: 12
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        icon: root.viewModel.resultsHaveFailures ? Icons.warning : Icons.checkCircle
                        size: 48
                        color: root.viewModel.resultsHaveFailures ? root.viewModel.warningColor
                                                                              : root.viewModel.successColor
                    }
                    Label {
                        objectName: "pushToProductboard.summary"
                        Layout.alignment: Qt.AlignHCenter
                        textFormat: Text.PlainText
                        text: root.viewModel.resultsSummary
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: Theme.onSurface
                    }
                    ErrorBox {
                        Layout.fillWidth: true
                        objectName: "pushToProductboard.resultsError"
                        text: root.viewModel.errorText
                        details: root.viewModel.errorDetails
                    }
                    ListView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: root.viewModel.resultRows
                        ScrollBar.vertical: ScrollBar {}
                        delegate: RowLayout {
                            id: resultRow
                            required property int index
                            required property string title
                            required property bool success
                            required property string text
                            required property string details
                            width: ListView.view.width
                            spacing: 12
                            MaterialIcon {
                                icon: resultRow.success ? Icons.check : Icons.error
                                size: 20
                                color: resultRow.success ? root.viewModel.successColor : root.viewModel.failureColor
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                Layout.bottomMargin: 6
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: resultRow.title
                                    color: Theme.onSurface
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "pushToProductboard.result." + resultRow.index
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    textFormat: Text.PlainText
                                    text: resultRow.text
                                    font.pixelSize: 12
                                    color: Theme.onSurfaceVariant
                                }
                                SelectableText {
                                    objectName: "pushToProductboard.resultDetails." + resultRow.index
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    // The error's own text holds addresses without spaces: break anywhere.
                                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                                    text: resultRow.details
                                    font.pixelSize: 11
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }

            DialogButtons {
                objectName: "pushToProductboard.buttons"
                Layout.fillWidth: true
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                TextButton {
                    objectName: "pushToProductboard.close"
                    text: root.viewModel.closeLabel
                    onClicked: root.viewModel.close()
                }
                // Shown once a parent feature is chosen; until then Cancel stands at the end.
                FilledButton {
                    objectName: "pushToProductboard.push"
                    glyph: Icons.upload
                    visible: root.viewModel.showPushButton
                    enabled: !root.viewModel.pushing
                    showProgress: root.viewModel.pushing
                    progressSize: 16
                    text: root.viewModel.pushLabel
                    onClicked: root.viewModel.push()
                }
            }
        }
    }
}
