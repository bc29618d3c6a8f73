import QtQuick
import Brisel

// The in-app browser's page for the open session: the frame drawn from the session and the page's
// own state, over the session's web view. Closing it drops the session, and the Explore page shows
// its directory again.
Item {
    id: page
    property AppRoot app: null
    property DappBrowserSession session: null
    readonly property BrowserPageState state: app ? app.browserPage(page) : null
    readonly property alias frame: frame
    // The page's web view; none while the engine can't start in this process.
    readonly property var view: viewLoader.item
    readonly property string engineBlock: app && app.browser ? app.browser.engineBlock : ""

    BrowserFrame {
        id: frame
        objectName: "browserFrame"
        anchors.fill: parent
        onWidthChanged: if (page.state && width > 0) page.state.width = width
        Component.onCompleted: if (page.state && width > 0) page.state.width = width
        compact: page.state ? page.state.compact : false
        url: page.session ? page.session.url : ""
        host: page.state ? page.state.host : ""
        path: page.state ? page.state.path : ""
        addressLabel: page.state ? page.state.addressLabel : ""
        canGoBack: page.session ? page.session.canGoBack : false
        canGoForward: page.session ? page.session.canGoForward : false
        loading: page.session ? page.session.loading : false
        progress: page.session ? page.session.progress : 0
        barWidth: page.state && page.session ? page.state.barWidth(page.session.progress) : 24
        failure: page.session ? page.session.failure : ""
        engineBlock: page.engineBlock
        secure: page.session ? page.session.secure : true
        warnings: page.session ? page.session.warnings : []
        connected: page.session ? page.session.connected : false
        evmConnected: page.session ? page.session.evmConnected : false
        chainName: page.session ? page.session.chainName : ""
        header: page.state ? page.state.header : ""
        chains: page.state ? page.state.chains : []
        saved: page.state ? page.state.saved : false
        outsideText: page.state ? page.state.outsideText : ""
        onBack: if (page.view) page.view.goBack()
        onForward: if (page.view) page.view.goForward()
        onReload: page.session.reload()
        onSubmitted: (text) => page.session.load(text)
        onCloseBrowser: page.state.close()
        onSwitchChain: (id) => page.session.switchChain(id)
        onDisconnect: page.session.disconnect()
        onToggleSaved: page.state.toggleSaved()
        onOpenOutside: Ui.openInBrowser(page.session.url)
        onCopyLink: { Ui.copyText(page.session.url); page.state.copied() }
        onOpenSites: page.state.openSites()

        // Never made where the engine can't start: making it would end the whole program.
        Loader {
            id: viewLoader
            anchors.fill: parent
            active: page.engineBlock.length === 0
            sourceComponent: BrowserWebView {
                objectName: "webView"
                session: page.session
            }
        }
    }
}
