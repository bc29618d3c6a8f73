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
    // The window's own commands (the menus' shortcuts) keep still while a sheet or a dialog holds
    // the keyboard, as nothing behind those may react to keys; Quit never does.
    readonly property bool commands: ready && !root.FocusFence.windowHeld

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
        id: bar
        objectName: "menuBar"
        leftPadding: 6
        delegate: MenuBarItem {
            id: barItem
            hoverEnabled: true
            leftPadding: 10
            rightPadding: 10
            topPadding: 5
            bottomPadding: 5
            contentItem: Text {
                text: barItem.text.replace("&", "")
                font.pixelSize: 13
                color: Theme.text
            }
            background: Rectangle {
                radius: 7
                // Lit while its menu shows or the pointer is over it (the bar keeps its highlight after
                // Escape, which would leave a title lit with no menu).
                color: (barItem.menu && barItem.menu.visible) || barItem.hovered || barItem.down ? Theme.hover : "transparent"
            }
        }
        background: Rectangle {
            implicitHeight: 32
            color: Theme.subtle
            Hairline { anchors.bottom: parent.bottom; width: parent.width }
        }
        // Each menu's commands: their shortcuts work from the start, and the rows that show them are
        // made with the Go menu's (below).
        PopupMenu {
            id: fileMenu
            objectName: "fileMenu"
            title: "&File"
            onAboutToShow: window.makeMenuRows()
            property list<Action> commands: [
                Action { text: "New Chat"; shortcut: "Ctrl+N"; enabled: window.commands; onTriggered: window.model.newChat() },
                Action { text: "Settings…"; shortcut: "Ctrl+,"; enabled: window.commands; onTriggered: window.model.openPage("settings") },
                Action { text: "Quit"; shortcut: StandardKey.Quit; onTriggered: Qt.quit() }
            ]
        }
        PopupMenu {
            id: chatMenu
            title: "&Chat"
            onAboutToShow: window.makeMenuRows()
            property list<Action> commands: [
                Action { text: "Focus Chat Box"; shortcut: "Ctrl+K"; enabled: window.commands; onTriggered: window.focusChatBox() },
                Action { text: "Stop Reply"; shortcut: "Ctrl+."; enabled: window.commands && window.model.busy; onTriggered: window.model.stopReply() }
            ]
        }
        PopupMenu {
            id: viewMenu
            title: "&View"
            onAboutToShow: window.makeMenuRows()
            property list<Action> commands: [
                Action { text: "Toggle Sidebar"; shortcut: "Ctrl+Alt+S"; enabled: window.commands; onTriggered: root.sidebarShown = !root.sidebarShown }
            ]
        }
        PopupMenu { id: goMenu; objectName: "goMenu"; title: "&Go"; onAboutToShow: window.makeMenuRows() }
    }

    // The menus' rows are made once the window has drawn its first frame, or as a menu opens if that
    // comes first: a closed menu shows nothing, and the window is on screen sooner. The Go menu's
    // rows carry no shortcut of their own: the digits are the window's shortcuts (below), so they
    // work with the menu closed; the rows only show them.
    property bool menuRowsMade: false
    function makeMenuRows() {
        if (menuRowsMade)
            return
        menuRowsMade = true
        // Quit stands apart from the File menu's other rows.
        const commandRows = (menu, apart) => {
            for (let index = 0; index < menu.commands.length; ++index) {
                if (index === apart) menu.addItem(separator.createObject(window.contentItem))
                menu.addAction(menu.commands[index])
            }
        }
        commandRows(fileMenu, 2)
        commandRows(chatMenu, -1)
        commandRows(viewMenu, -1)
        Ui.goRoutes().forEach((route, index) => goMenu.addItem(goRow.createObject(window.contentItem, { modelData: route, index: index })))
        goMenu.addItem(separator.createObject(window.contentItem))
        goMenu.addItem(pageRow.createObject(window.contentItem, { text: "Connectors", route: "connectors" }))
        goMenu.addItem(pageRow.createObject(window.contentItem, { text: "Files", route: "files" }))
    }
    Connections {
        target: window
        enabled: !window.menuRowsMade
        function onFrameSwapped() { makeRows.start() }
    }
    Timer { id: makeRows; interval: 0; onTriggered: window.makeMenuRows() }
    Component {
        id: separator
        MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
    }
    Component {
        id: pageRow
        PopupMenuItem {
            property string route
            enabled: window.ready
            onTriggered: window.model.openPage(route)
        }
    }
    Component {
        id: goRow
        PopupMenuItem {
            required property string modelData
            required property int index
            text: modelData === "home" ? "Home" : Ui.routeTitle(modelData)
            symbol: Ui.routeSymbol(modelData)
            hint: Ui.shortcutText("Ctrl+" + (index + 1))
            enabled: window.ready
            onTriggered: window.go(modelData)
        }
    }

    // Ctrl+1 to Ctrl+9: the pages of the Go menu, wherever the keyboard is.
    Instantiator {
        model: Ui.goRoutes()
        delegate: Shortcut {
            required property string modelData
            required property int index
            sequence: "Ctrl+" + (index + 1)
            context: Qt.ApplicationShortcut
            enabled: window.commands
            onActivated: window.go(modelData)
        }
    }

    RootView {
        id: root
        anchors.fill: parent
        app: window.app
    }
}
