import QtQuick
import Brisel

// The page area: the one page of the model's route on the page background. Showing a page without
// the chat composer takes the keyboard focus away from whatever field held it.
Rectangle {
    id: detail
    property AppModel model
    property ToastCenter toasts: null
    property MemoryStore memory: null
    property CloudStatus cloud: null
    // In the phone layout: the chat's narrower margins.
    property bool compact: false
    property AppRoot app: null
    // The page shown now.
    readonly property Item page: loader.item
    // Each route's page, by the route's raw value; a route without one shows the empty page.
    readonly property var pages: ({ "home": chat, "settings": settings, "wallets": wallets })
    color: Theme.bg

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: detail.pages[route] || empty
        // A route change rebuilds the page.
        property string route: detail.model ? detail.model.route : "home"
        onRouteChanged: { active = false; active = true }
    }
    Component {
        id: chat
        ChatView {
            readonly property string route: "home"
            readonly property string title: Ui.routeTitle("home")
            model: detail.model
            cloud: detail.cloud
            toasts: detail.toasts
            compact: detail.compact
        }
    }
    Component {
        id: settings
        SettingsPage {
            readonly property string route: "settings"
            model: detail.model
            toasts: detail.toasts
            memory: detail.memory
            cloud: detail.cloud
        }
    }
    Component {
        id: wallets
        WalletsPage {
            app: detail.app
        }
    }
    Component {
        id: empty
        EmptyPage { route: loader.route }
    }

    Connections {
        target: detail.model
        function onRouteChanged() {
            if (!Ui.keepsFocus(detail.model.route))
                Qt.callLater(() => { if (detail.Window.window) detail.Window.window.contentItem.forceActiveFocus() })
        }
    }
}
