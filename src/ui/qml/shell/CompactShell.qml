import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The phone-width layout: a slim header (menu, mark, new chat), one page, and a capsule tab bar with
// Chat, Trade, Earn, Payments and Wallets. The sidebar slides in as a drawer over a dimmed page; a tap
// on the dimmed page closes it, and so does dragging it back towards the leading edge.
Item {
    id: shell
    // The app whose pages the tabs and the drawer show, as in the wide layout.
    property AppRoot app: null
    readonly property alias shellState: compactState
    readonly property bool drawerOpen: app !== null && app.model.drawerOpen
    readonly property int drawerSpring: Motion.duration(0.38)

    CompactShellState {
        id: compactState
        model: shell.app ? shell.app.model : null
    }

    // The tab view.
    Rectangle {
        anchors.fill: parent
        color: Theme.bg

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Header.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                AbstractButton {
                    objectName: "menuButton"
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    focusPolicy: Qt.TabFocus
                    FocusRing {}
                    Accessible.name: "Show the sidebar"
                    contentItem: Icon { name: "line.3.horizontal"; size: 17; color: Theme.text }
                    background: Item {}
                    onClicked: shell.app.model.drawerOpen = true
                }
                BriselMark {
                    anchors.centerIn: parent
                    color: Theme.accent
                    markHeight: 15
                }
                AbstractButton {
                    objectName: "newChatButton"
                    x: parent.width - 20 - width
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    focusPolicy: Qt.TabFocus
                    FocusRing {}
                    Accessible.name: "New chat"
                    contentItem: Icon { name: "square.and.pencil"; size: 17; color: Theme.text }
                    background: Item {}
                    onClicked: shell.app.model.newChat()
                }
            }

            // The page of the tab: the current route's page (for the Chat tab, whatever the drawer
            // opened).
            RouteDetail {
                objectName: "compactPage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                compact: true
                app: shell.app
            }

            // The tab bar.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: tabBar.height + 6 + 22
                Rectangle {
                    // Its shadow, soft and a little below.
                    x: tabBar.x
                    y: tabBar.y + 4
                    width: tabBar.width
                    height: tabBar.height
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.05)
                }
                Rectangle {
                    id: tabBar
                    objectName: "tabBar"
                    x: 22
                    y: 6
                    width: parent.width - 44
                    height: tabRow.implicitHeight + 10
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.96)
                    border.width: 1
                    border.color: Theme.border
                    RowLayout {
                        id: tabRow
                        x: 5
                        y: 5
                        width: parent.width - 10
                        spacing: 6
                        Repeater {
                            model: compactState.tabs
                            delegate: AbstractButton {
                                id: tabItem
                                required property string modelData
                                readonly property bool selected: compactState.tab === modelData
                                objectName: "tab-" + modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                focusPolicy: Qt.TabFocus
                                FocusRing {}
                                topPadding: 7
                                bottomPadding: 7
                                Accessible.name: compactState.tabTitle(modelData)
                                onClicked: compactState.selectTab(modelData)
                                contentItem: Column {
                                    spacing: 3
                                    Icon {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        name: compactState.tabSymbol(tabItem.modelData)
                                        size: 18
                                        font.weight: tabItem.selected ? Font.DemiBold : Font.Normal
                                        color: tabItem.selected ? Theme.accent : Theme.text
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: compactState.tabTitle(tabItem.modelData)
                                        font.pixelSize: 10
                                        font.weight: Font.Medium
                                        color: tabItem.selected ? Theme.accent : Theme.text
                                    }
                                }
                                background: Rectangle {
                                    radius: height / 2
                                    color: tabItem.selected ? Theme.hover : "transparent"
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The drawer: the scrim and the sidebar panel, there only while the drawer is open.
    Item {
        id: drawerLayer
        objectName: "drawerLayer"
        anchors.fill: parent
        visible: shell.drawerOpen || panel.x > -compactState.drawerWidth
        readonly property real q: compactState.progress

        Rectangle {
            id: scrim
            objectName: "scrim"
            anchors.fill: parent
            color: "black"
            opacity: 0.3 * drawerLayer.q
            Behavior on opacity { enabled: !compactState.dragging; NumberAnimation { duration: shell.drawerSpring; easing.type: Easing.OutCubic } }
            MouseArea {
                anchors.fill: parent
                enabled: shell.drawerOpen
                onClicked: shell.app.model.drawerOpen = false
            }
        }

        Item {
            id: panel
            objectName: "drawerPanel"
            z: 2
            width: compactState.drawerWidth
            height: parent.height
            x: -compactState.drawerWidth * (1 - drawerLayer.q)
            Behavior on x { enabled: !compactState.dragging; NumberAnimation { duration: shell.drawerSpring; easing.type: Easing.OutCubic } }

            Rectangle {
                // The panel's shadow towards the page.
                x: 8
                width: parent.width
                height: parent.height
                radius: 30
                color: Qt.rgba(0, 0, 0, 0.14 * drawerLayer.q * 0.5)
            }
            Rectangle {
                // Square on the leading side, rounded 30 on the trailing corners.
                anchors.fill: parent
                radius: 30
                color: Theme.subtle
                clip: true
                Rectangle { width: 40; height: parent.height; color: Theme.subtle }
                Sidebar {
                    objectName: "drawerSidebar"
                    anchors.fill: parent
                    color: "transparent"
                    app: shell.app
                }
            }

            DragHandler {
                id: drawerDrag
                target: null
                enabled: shell.drawerOpen
                dragThreshold: compactState.dragStart
                grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
                onTranslationChanged: compactState.dragBy(translation.x, translation.y)
                onActiveChanged: {
                    if (!active)
                        compactState.endDrag(translation.x + centroid.velocity.x * 0.25)
                }
            }
        }
    }
}
