// The settings tab: one scrolling column of cards in four sections (workspace, connections, team
// and capacity, about). The cards of this folder are private to it.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Page {
    id: screen

    required property SettingsViewModel viewModel

    objectName: "settings"
    Accessible.role: Accessible.Pane
    // Qt's interface would give the control its type's role.
    AccessibleRole.role: Accessible.Pane
    Accessible.name: screen.viewModel.title
    background: Rectangle { color: Theme.surface }
    header: ScreenHeader {
        namePrefix: "settings"
        title: screen.viewModel.title
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onMovementStarted: productboardCard.revealing = false

        // Scrolls no further than it takes to show the whole of `item` (its top when it is taller
        // than the view).
        function reveal(item) {
            const top = item.mapToItem(column, 0, 0).y + column.y;
            const bottom = top + item.height + 16;
            const end = Math.max(0, contentHeight - height);
            if (bottom > contentY + height)
                contentY = Math.min(end, Math.min(top - 16, bottom - height));
            else if (top < contentY)
                contentY = Math.max(0, top - 16);
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            SectionHeader { title: screen.viewModel.workspaceSection; icon: Icons.folderOpen }
            WorkspaceSwitcherCard { Layout.fillWidth: true; viewModel: screen.viewModel }

            SectionHeader { Layout.topMargin: 12; title: screen.viewModel.connectionsSection; icon: Icons.link }
            GitHubConnectionCard { Layout.fillWidth: true; viewModel: screen.viewModel }
            ProductboardConnectionCard {
                id: productboardCard
                // Unfolded, the card grows below the window's edge at common sizes: the page follows
                // it down until the user scrolls or folds it again.
                property bool revealing: false
                Layout.fillWidth: true
                viewModel: screen.viewModel.productboardCard
                onExpandedChanged: revealing = expanded
                onHeightChanged: if (revealing) scroller.reveal(productboardCard)
            }

            SectionHeader { Layout.topMargin: 12; title: screen.viewModel.teamSection; icon: Icons.groups }
            TeamCapacityCard { Layout.fillWidth: true; viewModel: screen.viewModel }

            SectionHeader { Layout.topMargin: 12; title: screen.viewModel.aboutSection; icon: Icons.info }
            AboutCard { Layout.fillWidth: true; viewModel: screen.viewModel }
        }
    }
}
