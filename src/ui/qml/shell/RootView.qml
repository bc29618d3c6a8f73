import QtQuick
import Brisel

// The whole content of the window: the welcome while no name is set, otherwise the sidebar column
// and the page area (or, in the phone layout, the compact shell), with the page's toast host at the
// bottom.
Rectangle {
    id: root
    // The app root whose objects the views show. Each of them comes from it unless given on its own
    // (a view test leaves one out).
    property AppRoot app: null
    property AppModel model: app ? app.model : null
    property ToastCenter toasts: app ? app.toasts : null
    property WalletsViewModel wallets: app ? app.wallets : null
    // The long-term memory notes, for the settings page's memory tab.
    property MemoryStore memory: app ? app.memory : null
    // The shared state of Private Cloud, for the composer's mode menu and prompt and the settings.
    property CloudStatus cloud: app ? app.cloud : null
    // The wallet-password dialog's prompt; none where no wallet asks.
    property PasswordPrompt passwords: app ? app.passwords : null
    property ConsentPrompt consent: app ? app.consent : null
    // The sidebar column's width, which the person drags; 248 where no app gives one.
    property SidebarWidth sidebarWidth: app ? app.sidebarWidth : null
    property bool forcePhone: false
    property bool sidebarShown: true
    readonly property bool welcome: model !== null && model.user.length === 0

    color: Theme.bg
    // Once the welcome has its name, the keyboard goes to the chat box under it.
    onWelcomeChanged: if (!welcome && model) Qt.callLater(() => root.model.requestFocus())
    implicitWidth: 820
    implicitHeight: 560

    // The phone layout is chosen when the window is made and never changes.
    Loader {
        anchors.fill: parent
        active: root.forcePhone
        visible: !root.welcome
        sourceComponent: CompactShell {
            objectName: "compactShell"
            model: root.model
            wallets: root.wallets
            toasts: root.toasts
            memory: root.memory
            cloud: root.cloud
        }
    }

    Item {
        anchors.fill: parent
        visible: !root.welcome && !root.forcePhone
        // The sidebar's column: 248 points to start with, dragged by its right edge between 220 and 300.
        Sidebar {
            id: sidebar
            objectName: "sidebar"
            visible: root.sidebarShown && !root.forcePhone
            width: visible ? (root.sidebarWidth ? root.sidebarWidth.width : 248) : 0
            height: parent.height
            model: root.model
            wallets: root.wallets
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.border }
        }
        MouseArea {
            objectName: "sidebarResize"
            z: 1  // over the page area, which it overlaps by half
            visible: sidebar.visible && root.sidebarWidth !== null
            x: sidebar.width - 4
            width: 8
            height: parent.height
            cursorShape: Qt.SplitHCursor
            preventStealing: true
            onPositionChanged: (mouse) => { if (pressed) root.sidebarWidth.drag(mapToItem(sidebar.parent, mouse.x, 0).x) }
            onReleased: root.sidebarWidth.keep()
            onCanceled: root.sidebarWidth.keep()
        }
        RouteDetail {
            objectName: "routeDetail"
            app: root.app
            x: sidebar.width
            width: parent.width - sidebar.width
            height: parent.height
            model: root.model
            toasts: root.toasts
            memory: root.memory
            cloud: root.cloud
        }
    }

    // Over the layouts, so that it fades out over them once a name is given.
    Loader {
        objectName: "welcome"
        anchors.fill: parent
        active: root.welcome || opacity > 0
        opacity: root.welcome ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Easing.OutCubic } }
        sourceComponent: LoginView {
            onDone: (name) => root.model.user = name
        }
    }

    // A file dropped anywhere on the window goes to the chat.
    ChatDropTarget {
        anchors.fill: parent
        visible: !root.welcome
        model: root.model
    }

    ApprovalLayer {
        anchors.fill: parent
        model: root.model
        toasts: root.toasts
    }

    ToastHost {
        objectName: "pageToasts"
        center: root.toasts
        place: ToastHost.Page
        bottomInset: root.forcePhone ? 96 : 28
    }

    PasswordLayer {
        anchors.fill: parent
        prompt: root.passwords
        toasts: root.toasts
    }

    ConsentLayer {
        anchors.fill: parent
        prompt: root.consent
    }
}
