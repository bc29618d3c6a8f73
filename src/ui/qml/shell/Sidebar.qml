import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The window's navigation column: the mark, the wallet slot (the funds card, or the prompt to create
// a first wallet), one row per main page, the projects with their chats, the recent chats, and the
// account bar pinned below. Every control is a call on the app model through the sidebar's state.
Rectangle {
    id: sidebar
    // The app: its model and its wallets, through the sidebar's state.
    property AppRoot app: null
    readonly property alias sideState: sidebarState
    readonly property var spring: ({ duration: Motion.duration(0.25), easing: Motion.easing(0.85) })

    color: Theme.subtle
    implicitWidth: 248

    SidebarState {
        id: sidebarState
        model: sidebar.app ? sidebar.app.model : null
        wallets: sidebar.app ? sidebar.app.wallets : null
    }

    Flickable {
        id: scroller
        objectName: "sidebarList"
        anchors.top: parent.top
        anchors.bottom: divider.top
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: list.implicitHeight + 6 + 12
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: list
            x: 10
            y: 6
            width: scroller.width - 20
            spacing: 2
            move: Transition { NumberAnimation { properties: "y"; duration: sidebar.spring.duration; easing.type: sidebar.spring.easing } }
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: sidebar.spring.duration } }

            // The mark.
            Item {
                width: parent.width
                height: 2 + mark.height + 14
                BriselMark { id: mark; x: 10; y: 2; color: Theme.accent; markHeight: 15 }
            }

            // The wallet slot.
            Item {
                width: parent.width
                height: sidebarState.walletPrompt ? walletPromptSlot.height + 12 : funds.height + 10
                Loader {
                    id: walletPromptSlot
                    objectName: "walletPromptSlot"
                    width: parent.width
                    active: sidebarState.walletPrompt
                    visible: active
                    sourceComponent: HoloPromptCard {
                        image: "pebra-faceid"
                        title: "Create your wallet"
                        subtitle: "Keys made on this computer"
                        symbol: "plus"
                        compact: true
                        onClicked: sidebarState.openWallets("create")
                    }
                }
                FundsCard {
                    id: funds
                    objectName: "fundsCard"
                    width: parent.width
                    visible: !sidebarState.walletPrompt
                    fundsState: sidebarState.fundsState
                    text: sidebarState.fundsText
                    onClicked: sidebarState.openWallets("")
                    onVisibleChanged: if (visible) sidebarState.fundsShown()
                    Component.onCompleted: if (visible) sidebarState.fundsShown()
                }
            }

            // The page rows.
            Repeater {
                model: sidebarState.routes
                delegate: SideRowButton {
                    id: pageRow
                    required property string modelData
                    readonly property bool home: modelData === "home"
                    objectName: "pageRow-" + modelData
                    width: list.width
                    active: sidebarState.activeRoute === modelData
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: sidebarState.openRoute(modelData)
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            Rectangle {
                                visible: pageRow.home
                                anchors.fill: parent
                                radius: 9
                                color: Theme.accent
                                Icon { anchors.centerIn: parent; name: "plus"; size: 10; font.bold: true; color: "white" }
                            }
                            Icon {
                                visible: !pageRow.home
                                anchors.centerIn: parent
                                name: pageRow.home ? "" : Ui.routeSymbol(pageRow.modelData)
                                size: 13
                                color: pageRow.active ? Theme.text : Theme.muted
                            }
                        }
                        Text {
                            text: Ui.routeTitle(pageRow.modelData)
                            font.pointSize: Theme.pt(13.5)
                            font.weight: pageRow.home ? Font.Medium : Font.Normal
                            color: pageRow.home || pageRow.active ? Theme.text : Theme.muted
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            visible: pageRow.home
                            // The menu's own shortcut for "New Chat".
                            text: "Ctrl+N"
                            font.pixelSize: 11
                            color: Theme.hint
                        }
                    }
                }
            }

            // Projects.
            SectionHeader { visible: sidebarState.projects.length > 0; text: "Projects" }
            Repeater {
                model: sidebarState.projects
                delegate: Column {
                    id: projectBlock
                    required property var modelData
                    readonly property string name: modelData.name
                    readonly property bool open: sidebarState.expanded.indexOf(name) >= 0
                    readonly property bool active: sidebarState.activeProject === name
                    readonly property var chats: sidebarState.projectChats[name] || []
                    objectName: "project-" + name
                    width: list.width
                    spacing: 2

                    Row {
                        width: parent.width
                        AbstractButton {
                            id: disclosure
                            objectName: "disclosure"
                            width: 18
                            height: 24
                            anchors.verticalCenter: parent.verticalCenter
                            focusPolicy: Qt.TabFocus
                            FocusRing {}
                            hoverEnabled: true
                            Tip { visible: parent.hovered; delay: 600; text: projectBlock.open ? "Hide chats" : "Show chats" }
                            Accessible.name: projectBlock.open ? "Hide chats" : "Show chats"
                            onClicked: sidebarState.toggleProject(projectBlock.name)
                            contentItem: Item {
                                Icon {
                                    anchors.centerIn: parent
                                    name: "chevron.right"
                                    size: 9
                                    font.weight: Font.DemiBold
                                    color: Theme.faint
                                    rotation: projectBlock.open ? 90 : 0
                                    Behavior on rotation { NumberAnimation { duration: sidebar.spring.duration; easing.type: sidebar.spring.easing } }
                                }
                            }
                            background: Item {}
                        }
                        SideRowButton {
                            objectName: "projectButton"
                            width: parent.width - disclosure.width
                            active: projectBlock.active
                            leftPadding: 6
                            rightPadding: 6
                            topPadding: 5
                            bottomPadding: 5
                            onClicked: sidebarState.openProject(projectBlock.name)
                            contentItem: RowLayout {
                                spacing: 8
                                Rectangle { Layout.preferredWidth: 6; Layout.preferredHeight: 6; radius: 3; color: projectBlock.modelData.color }
                                Text {
                                    Layout.fillWidth: true
                                    text: projectBlock.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 13
                                    color: projectBlock.active ? Theme.text : Theme.muted
                                }
                            }
                        }
                    }
                    // The project's chats slide down from under its row and fade in.
                    Item {
                        width: parent.width
                        height: projectBlock.open ? projectChats.implicitHeight : 0
                        clip: true
                        visible: height > 0
                        Behavior on height { NumberAnimation { duration: sidebar.spring.duration; easing.type: sidebar.spring.easing } }
                        Column {
                            id: projectChats
                            objectName: "projectChats"
                            anchors.bottom: parent.bottom
                            width: parent.width
                            spacing: 1
                            opacity: projectBlock.open ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: sidebar.spring.duration } }
                            Repeater {
                                model: projectBlock.chats
                                delegate: ChatRow {
                                    required property var modelData
                                    width: list.width
                                    indent: 26
                                    chatID: modelData.id
                                    title: modelData.title
                                    active: sidebarState.activeChat === modelData.id
                                    onOpen: sidebarState.openChat(chatID)
                                    onAskDelete: sidebarState.askDelete(chatID, title)
                                }
                            }
                            Text {
                                objectName: "noChatsYet"
                                visible: projectBlock.chats.length === 0
                                leftPadding: 32
                                topPadding: 4
                                bottomPadding: 4
                                text: "No chats yet"
                                font.pointSize: Theme.pt(12.5)
                                color: Theme.hint
                            }
                        }
                    }
                }
            }

            // Recents.
            SectionHeader { text: "Recents" }
            Repeater {
                objectName: "recentRows"
                model: sidebarState.recents
                delegate: ChatRow {
                    required property var modelData
                    width: list.width
                    indent: 0
                    chatID: modelData.id
                    title: modelData.title
                    active: sidebarState.activeChat === modelData.id
                    onOpen: sidebarState.openChat(chatID)
                    onAskDelete: sidebarState.askDelete(chatID, title)
                }
            }
            Text {
                objectName: "noRecents"
                visible: !sidebarState.hasRecents
                leftPadding: 10
                rightPadding: 10
                topPadding: 4
                bottomPadding: 4
                text: "Your chats show up here"
                font.pointSize: Theme.pt(12.5)
                color: Theme.hint
            }
        }
    }

    Rectangle {
        id: divider
        anchors.bottom: account.top
        width: parent.width
        height: 1
        color: Theme.border
    }

    AccountBar {
        id: account
        anchors.bottom: parent.bottom
        width: parent.width
        side: sidebarState
        walletsShown: sidebar.app !== null && sidebar.app.model.route === "wallets"
    }

    DeleteConfirmation {
        objectName: "deleteConfirmation"
        side: sidebarState
    }

    component SectionHeader: Text {
        leftPadding: 10
        topPadding: 16
        bottomPadding: 4
        font.pointSize: Theme.pt(11.5)
        color: Theme.hint
    }
}
