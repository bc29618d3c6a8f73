import QtQuick
import Brisel

// The page area: the one page of the model's route on the page background. Showing a page without
// the chat composer takes the keyboard focus away from whatever field held it.
Rectangle {
    id: detail
    // The app whose route picks the page, and which the page is given.
    property AppRoot app: null
    // In the phone layout: the chat's narrower margins.
    property bool compact: false
    // The page shown now.
    readonly property Item page: loader.item
    // Each route's page, by the route's raw value; a route without one shows the empty page. The
    // home route shows the home page while the open thread is empty, the chat once it is not. The
    // chat and the other pages are read from their files when first shown, so that the window's
    // first frame waits only for the page it shows.
    readonly property bool homeEmpty: !detail.app || !detail.app.model.inChat
    readonly property string chat: "../chat/ChatView.qml"
    readonly property var pages: ({ "home": homeEmpty ? home : chat })
    readonly property var files: ({ "settings": "../settings/SettingsPage.qml", "wallets": "../wallets/WalletsPage.qml",
                                   "connectors": "../connectors/ConnectorsPage.qml", "automations": "../automations/AutomationsPage.qml",
                                   "earn": "../earn/EarnPage.qml", "trade": "../trade/TradePage.qml",
                                   "calendar": "../calendar/CalendarPage.qml", "files": "../files/FilesPage.qml",
                                   "projects": "../projects/ProjectsPage.qml", "payments": "../payments/PaymentsPage.qml",
                                   "explore": "../explore/ExplorePage.qml" })
    // The pages that take the phone layout's narrower margins.
    readonly property var compactPages: ["automations", "earn", "projects"]
    function takesCompact(file) { return file === chat || detail.compactPages.includes(loader.route) }
    function pageFor(route) { return pages[route] || files[route] || empty }
    color: Theme.bg

    Loader {
        id: loader
        anchors.fill: parent
        // A route change rebuilds the page: a new page builds it once; a route that shows the same
        // page (the empty page) builds it afresh. The page that was on screen is never built again
        // on the way out, so it cannot take a tab request meant for the new one.
        property string route: detail.app ? detail.app.model.route : "home"
        readonly property var shown: detail.pageFor(route)
        property string builtFor
        property var builtFrom
        onLoaded: builtFor = route
        onShownChanged: show()
        onRouteChanged: if (builtFor !== route && builtFrom === detail.pageFor(route)) { active = false; active = true }
        Component.onCompleted: show()
        // A page read from its file is given the app and the margins as it is made; both are fixed
        // for the window's life.
        function show() {
            if (builtFrom === shown && status !== Loader.Null) return
            builtFrom = shown
            if (typeof shown !== "string") sourceComponent = shown
            else if (detail.takesCompact(shown)) setSource(Qt.resolvedUrl(shown), { app: detail.app, compact: detail.compact })
            else setSource(Qt.resolvedUrl(shown), { app: detail.app })
        }
    }
    Component {
        id: home
        HomePage {
            readonly property string route: "home"
            readonly property string title: Ui.routeTitle("home")
            app: detail.app
            compact: detail.compact
        }
    }
    Component {
        id: empty
        EmptyPage { route: loader.route }
    }

    Connections {
        target: detail.app ? detail.app.model : null
        function onRouteChanged() {
            if (!Ui.keepsFocus(detail.app.model.route))
                Qt.callLater(() => { if (detail.Window.window) detail.Window.window.contentItem.forceActiveFocus() })
        }
    }
}
