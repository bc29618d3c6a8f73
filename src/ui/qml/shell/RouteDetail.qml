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
    // home route shows the home page while the open thread is empty, the chat once it is not.
    readonly property bool homeEmpty: !detail.app || !detail.app.model.inChat
    readonly property var pages: ({ "home": homeEmpty ? home : chat, "settings": settings, "wallets": wallets, "connectors": connectors,
                                   "automations": automations, "earn": earn, "trade": trade, "calendar": calendar,
                                   "files": files, "projects": projects, "payments": payments, "explore": explore })
    color: Theme.bg

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: detail.pages[route] || empty
        // A route change rebuilds the page: a new page's component builds it once; a route that shows
        // the same component (the empty page) builds it afresh. The page that was on screen is never
        // built again on the way out, so it cannot take a tab request meant for the new one.
        property string route: detail.app ? detail.app.model.route : "home"
        property string builtFor
        onLoaded: builtFor = route
        onRouteChanged: if (builtFor !== route && sourceComponent === (detail.pages[route] || empty)) { active = false; active = true }
    }
    Component {
        id: chat
        ChatView {
            readonly property string route: "home"
            readonly property string title: Ui.routeTitle("home")
            app: detail.app
            compact: detail.compact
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
        id: settings
        SettingsPage {
            readonly property string route: "settings"
            app: detail.app
        }
    }
    Component {
        id: wallets
        WalletsPage {
            app: detail.app
        }
    }
    Component {
        id: connectors
        ConnectorsPage {
            app: detail.app
        }
    }
    Component {
        id: automations
        AutomationsPage {
            app: detail.app
            compact: detail.compact
        }
    }
    Component {
        id: earn
        EarnPage {
            app: detail.app
            compact: detail.compact
        }
    }
    Component {
        id: trade
        TradePage {
            app: detail.app
        }
    }
    Component {
        id: calendar
        CalendarPage {
            app: detail.app
        }
    }
    Component {
        id: files
        FilesPage {
            app: detail.app
        }
    }
    Component {
        id: projects
        ProjectsPage {
            app: detail.app
            compact: detail.compact
        }
    }
    Component {
        id: payments
        PaymentsPage {
            app: detail.app
        }
    }
    Component {
        id: explore
        ExplorePage {
            app: detail.app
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
