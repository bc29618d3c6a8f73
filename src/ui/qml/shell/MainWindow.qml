import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The app's one window, with its menus, over the app root it is given. Every command acts on the
// root's model and is off while the window has none.
ApplicationWindow {
    id: window
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property bool ready: model !== null

    visible: true
    width: 1320
    height: 822
    minimumWidth: 820
    minimumHeight: 560 + (menuBar ? menuBar.implicitHeight : 0)
    color: Theme.bg
    title: "Brisel"

    function focusChatBox() {
        model.requestFocus()
        if (!Ui.keepsFocus(model.route))
            model.route = "home"
    }
    function go(route) {
        if (route === "home") model.newChat()
        else model.openPage(route)
    }

    menuBar: MenuBar {
        Menu {
            title: "&File"
            Action { text: "New Chat"; shortcut: "Ctrl+N"; enabled: window.ready; onTriggered: window.model.newChat() }
            Action { text: "Settings…"; shortcut: "Ctrl+,"; enabled: window.ready; onTriggered: window.model.openPage("settings") }
            MenuSeparator {}
            Action { text: "Quit"; shortcut: StandardKey.Quit; onTriggered: Qt.quit() }
        }
        Menu {
            title: "&Chat"
            Action { text: "Focus Chat Box"; shortcut: "Ctrl+K"; enabled: window.ready; onTriggered: window.focusChatBox() }
            Action { text: "Stop Reply"; shortcut: "Ctrl+."; enabled: window.ready && window.model.busy; onTriggered: window.model.stopReply() }
        }
        Menu {
            title: "&View"
            Action { text: "Toggle Sidebar"; shortcut: "Ctrl+Alt+S"; onTriggered: root.sidebarShown = !root.sidebarShown }
        }
        Menu {
            id: goMenu
            title: "&Go"
            Repeater {
                model: Ui.goRoutes()
                delegate: MenuItem {
                    required property string modelData
                    required property int index
                    action: Action {
                        text: modelData === "home" ? "Home" : Ui.routeTitle(modelData)
                        shortcut: "Ctrl+" + (index + 1)
                        enabled: window.ready
                        onTriggered: window.go(modelData)
                    }
                }
            }
            MenuSeparator {}
            Action { text: "Connectors"; enabled: window.ready; onTriggered: window.model.openPage("connectors") }
            Action { text: "Files"; enabled: window.ready; onTriggered: window.model.openPage("files") }
        }
    }

    RootView {
        id: root
        anchors.fill: parent
        app: window.app
    }
}
