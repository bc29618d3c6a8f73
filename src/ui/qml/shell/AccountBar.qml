import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The bar under the sidebar's list: the account menu (the user's name, the pages without a page
// row, help) and the wallet button.
Item {
    id: bar
    property SidebarState side
    property bool walletsShown: false

    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 9

        SideRowButton {
            id: accountButton
            objectName: "accountButton"
            Layout.fillWidth: true
            active: false
            leftPadding: 6
            rightPadding: 6
            topPadding: 5
            bottomPadding: 5
            onClicked: bar.toggleAccountMenu()
            contentItem: RowLayout {
                spacing: 9
                Rectangle {
                    Layout.preferredWidth: 26
                    Layout.preferredHeight: 26
                    radius: 13
                    color: Theme.text
                    Text {
                        objectName: "avatarLetter"
                        visible: bar.side.avatar.length > 0
                        anchors.centerIn: parent
                        text: bar.side.avatar
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                    Icon {
                        visible: bar.side.avatar.length === 0
                        anchors.centerIn: parent
                        name: "person.fill"
                        size: 11
                        color: "white"
                    }
                }
                Text {
                    objectName: "accountName"
                    Layout.maximumWidth: accountButton.availableWidth - 26 - 9 - local.implicitWidth - 9 - 4 - 9 - 12
                    text: bar.side.shownName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Text { id: local; text: "Local"; font.pixelSize: 13; color: Theme.hint }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                Icon { name: "chevron.up.chevron.down"; size: 10; font.weight: Font.Medium; color: Theme.faint }
            }
        }

        ToolStyle {
            id: walletButton
            objectName: "walletButton"
            focusPolicy: Qt.TabFocus
            Tip { visible: parent.hovered; delay: 600; text: "Wallets" }
            Accessible.name: "Wallets"
            onClicked: bar.side.openWallets("")
            contentItem: Item {
                implicitWidth: 30
                implicitHeight: 30
                Icon {
                    anchors.centerIn: parent
                    name: "wallet.bifold"
                    size: 13
                    color: bar.walletsShown ? Theme.text : Theme.muted
                }
            }
        }
    }

    // The account menu is made at its first opening, and kept: the bar on screen need not wait for
    // a menu nobody opened.
    property Menu accountMenu: null
    function toggleAccountMenu() {
        if (!accountMenu)
            accountMenu = accountMenuMaker.createObject(bar)
        if (accountMenu.opened)
            accountMenu.close()
        else
            accountMenu.popup(accountButton, 0, -accountMenu.implicitHeight - 4)
    }
    Component {
        id: accountMenuMaker
        Menu {
            objectName: "accountMenu"
            padding: 6
            MenuItem {
                objectName: "accountHeader"
                enabled: false
                height: bar.side.user.length > 0 ? implicitHeight : 0
                leftPadding: 10
                contentItem: Text { text: bar.side.user; textFormat: Text.PlainText; font.pointSize: Theme.pt(11.5); font.weight: Font.DemiBold; color: Theme.hint }
                background: Item {}
            }
            MenuRow { objectName: "walletsItem"; text: "Wallets"; symbol: "wallet.bifold"; detail: bar.side.walletsLine; onTriggered: bar.side.openWallets("") }
            MenuRow { objectName: "filesItem"; text: "Files"; symbol: "doc"; onTriggered: bar.side.openPage("files", "") }
            MenuRow { objectName: "connectorsItem"; text: "Connectors"; symbol: "puzzlepiece.extension"; onTriggered: bar.side.openPage("connectors", "") }
            // The shortcut itself is the menu bar's "Settings…"; this row shows it.
            MenuRow { objectName: "settingsItem"; text: "Settings"; symbol: "gearshape"; hint: "Ctrl+,"; onTriggered: bar.side.openPage("settings", "") }
            MenuRow { objectName: "changeNameItem"; text: "Change name"; symbol: "person"; onTriggered: bar.side.openPage("settings", "profile") }
            MenuSeparator {
                contentItem: Rectangle { implicitHeight: 1; color: Theme.border }
            }
            MenuRow { objectName: "helpItem"; text: "Get help"; symbol: "questionmark.circle"; onTriggered: bar.side.showHelp() }
            background: Rectangle {
                implicitWidth: 220
                radius: 10
                color: Theme.bg
                border.width: 1
                border.color: Theme.border
            }
        }
    }
}
