import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The Explore page: the browser page while the in-app browser has a session, else the directory
// (search, Your sites, and the New, Trending and All tabs). The page's own state outlives either
// face, so closing the browser returns to the same tab, category and search.
Item {
    id: page
    property AppRoot app: null
    readonly property string route: "explore"
    readonly property string title: "Explore"
    readonly property ExploreState state: app ? app.explorePage(page) : null
    readonly property DappBrowserSession session: app ? app.browser.session : null
    // The add-site sheet while it shows, else null.
    readonly property Item sheet: sheetLoader.item
    readonly property Item face: faceLoader.item
    property bool adding: false

    Loader {
        id: faceLoader
        anchors.fill: parent
        sourceComponent: page.session ? browserFace : directoryFace
        // A new session gets a new browser page (and web view) of its own.
        property DappBrowserSession current: page.session
        onCurrentChanged: { active = false; active = true }
    }
    Component {
        id: browserFace
        BrowserPage {
            app: page.app
            session: page.session
        }
    }
    Component {
        id: directoryFace
        Page {
            id: directory
            objectName: "exploreDirectory"
            title: "Explore"
            tabs: page.state ? page.state.tabs : []
            onTabChanged: if (page.state) page.state.tab = tab
            onWidthChanged: if (page.state && width > 0) page.state.width = width
            trailing: page.state && !page.state.compact ? wideSearch : null
            Component.onCompleted: if (page.state) { if (width > 0) page.state.width = width; page.state.appeared() }
            Binding { target: directory; property: "tab"; value: page.state ? page.state.tab : "new" }
            MarketPoll {
                seconds: 900
                pollId: 0
                active: directory.visible
                onDue: if (page.state) page.state.poll()
            }
            Component {
                id: wideSearch
                ExploreSearch { objectName: "exploreSearch"; width: 240; state: page.state }
            }
            body: Component {
                Column {
                    width: parent ? parent.width : 0
                    spacing: 0
                    ExploreSearch {
                        objectName: "exploreSearch"
                        visible: page.state && page.state.compact
                        width: parent.width
                        state: page.state
                    }
                    Item { width: 1; height: page.state && page.state.compact ? 16 : 0 }
                    SavedSitesRow {
                        sites: page.app ? page.app.savedSites : null
                        onAdd: page.adding = true
                        onOpen: (url) => page.app.browser.open(url)
                        onRemove: (url) => page.app.savedSites.remove(url)
                    }
                    Loader {
                        width: parent.width
                        sourceComponent: !page.state ? null : page.state.tab === "trending" ? trendingTab
                                       : page.state.tab === "all" ? allTab : newTab
                    }
                    Component {
                        id: newTab
                        ExploreGrid {
                            objectName: "newGrid"
                            state: page.state
                            dapps: page.state.newDapps
                            least: page.state.cardWidth
                        }
                    }
                    Component {
                        id: trendingTab
                        ExploreTrending { state: page.state; least: page.state.cardWidth }
                    }
                    Component {
                        id: allTab
                        ExploreAll { state: page.state; compact: page.state.compact }
                    }
                }
            }
        }
    }

    Popup {
        id: popup
        objectName: "addSiteSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        focus: true
        visible: page.adding && page.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: page.adding = false
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            id: sheetLoader
            active: popup.visible
            focus: true
            sourceComponent: AddSiteSheet {
                app: page.app
                onDismiss: popup.close()
            }
        }
    }
}
