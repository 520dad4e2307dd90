// The product, its version, and the help, issue and privacy links.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestrune

Card {
    id: card

    required property SettingsViewModel viewModel

    objectName: "settings.aboutCard"

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            spacing: 12
            AppIcon { size: 40; radius: 8 }
            ColumnLayout {
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    text: card.viewModel.productName
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
                Label {
                    textFormat: Text.PlainText
                    text: card.viewModel.versionText
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outlineVariant }
        AboutListTile {
            objectName: "settings.help"
            Layout.fillWidth: true
            glyph: Icons.helpOutline
            title: card.viewModel.helpTitle
            onTapped: card.viewModel.openHelp()
        }
        AboutListTile {
            objectName: "settings.reportIssue"
            Layout.fillWidth: true
            glyph: Icons.bugReport
            title: card.viewModel.reportIssueTitle
            onTapped: card.viewModel.reportIssue()
        }
        AboutListTile {
            objectName: "settings.privacy"
            Layout.fillWidth: true
            glyph: Icons.document
            title: card.viewModel.privacyTitle
            onTapped: card.viewModel.openPrivacyPolicy()
        }
    }
}
