import QtQuick
import Brisel

// The whole content of the window: the welcome while no name is set, otherwise the sidebar column
// and the page area (or, in the phone layout, the compact shell), with the page's toast host at the
// bottom.
Rectangle {
    id: root
    // The app root whose objects the views show.
    property AppRoot app: null
    property bool forcePhone: false
    property bool sidebarShown: true
    readonly property bool welcome: app !== null && app.model.user.length === 0

    color: Theme.bg
    // Once the welcome has its name, the keyboard goes to the chat box under it.
    onWelcomeChanged: if (!welcome && app) Qt.callLater(() => root.app.model.requestFocus())
    implicitWidth: 820
    implicitHeight: 560

    // The phone layout is chosen when the window is made and never changes. It and the welcome are
    // read from their files only when shown, so that the window's first frame does not wait for
    // the views it does not show.
    Loader {
        id: compactShell
        anchors.fill: parent
        active: root.forcePhone
        visible: !root.welcome
        function make() {
            if (active && source.toString() === "")
                setSource("CompactShell.qml", { objectName: "compactShell", app: root.app })
        }
        onActiveChanged: make()
        Component.onCompleted: make()
    }
    Binding { target: compactShell.item; property: "app"; value: root.app; when: compactShell.item !== null }

    // The wide layout. Behind the welcome it is made only once the welcome's first frame is on
    // screen, and then without holding the loop up, so that the welcome's first frame waits for
    // nothing it does not show; a name given before it is made finishes it at once.
    FirstFrameGate { id: framed }
    Loader {
        objectName: "wideLayout"
        anchors.fill: parent
        visible: !root.welcome && !root.forcePhone
        active: !root.forcePhone && (!root.welcome || framed.passed)
        asynchronous: root.welcome
        sourceComponent: wide
    }
    Component {
        id: wide
        Item {
            // The sidebar's column: 248 points to start with, dragged by its right edge between 220 and 300.
            Sidebar {
                id: sidebar
                objectName: "sidebar"
                visible: root.sidebarShown && !root.forcePhone
                width: visible ? (root.app ? root.app.sidebarWidth.width : 248) : 0
                height: parent.height
                app: root.app
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.border }
            }
            MouseArea {
                objectName: "sidebarResize"
                z: 1  // over the page area, which it overlaps by half
                visible: sidebar.visible && root.app !== null
                x: sidebar.width - 4
                width: 8
                height: parent.height
                cursorShape: Qt.SplitHCursor
                preventStealing: true
                onPositionChanged: (mouse) => { if (pressed) root.app.sidebarWidth.drag(mapToItem(sidebar.parent, mouse.x, 0).x) }
                onReleased: root.app.sidebarWidth.keep()
                onCanceled: root.app.sidebarWidth.keep()
            }
            RouteDetail {
                objectName: "routeDetail"
                app: root.app
                x: sidebar.width
                width: parent.width - sidebar.width
                height: parent.height
            }
        }
    }

    // Over the layouts, so that it fades out over them once a name is given.
    Loader {
        id: welcomeView
        objectName: "welcome"
        anchors.fill: parent
        active: root.welcome || opacity > 0
        opacity: root.welcome ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Easing.OutCubic } }
        source: "LoginView.qml"
    }
    Connections {
        target: welcomeView.item
        function onDone(name) { root.app.model.user = name }
    }

    // A file dropped anywhere on the window goes to the chat.
    ChatDropTarget {
        anchors.fill: parent
        visible: !root.welcome
        app: root.app
    }

    ApprovalLayer {
        anchors.fill: parent
        app: root.app
    }

    BatchSendLayer {
        anchors.fill: parent
        app: root.app
    }

    // "Add funds" over the window while the app names a funding goal: a fresh sheet for each goal
    // id. This sheet and the swap's status sheet below are read from their files when first shown.
    Repeater {
        model: root.app && root.app.funding.goalID.length > 0 ? [root.app.funding.goalID] : []
        delegate: Loader {
            required property string modelData
            anchors.fill: parent
            Component.onCompleted: setSource("../funding/FundCover.qml", { app: root.app })
        }
    }

    // The status sheet of the swap the intents tracker has in focus: a fresh sheet for each swap.
    Repeater {
        model: root.app && root.app.intents.focus.length > 0 ? [root.app.intents.focus] : []
        delegate: Loader {
            required property string modelData
            anchors.fill: parent
            Component.onCompleted: setSource("../intents/IntentsCover.qml", { app: root.app, depositAddress: modelData })
        }
    }

    ToastHost {
        objectName: "pageToasts"
        app: root.app
        place: ToastHost.Page
        bottomInset: root.forcePhone ? 96 : 28
    }

    PasswordLayer {
        anchors.fill: parent
        app: root.app
    }

    ConsentLayer {
        anchors.fill: parent
        app: root.app
    }
}
