import QtQuick
import QtWebEngine
import Brisel

// The page of one browser session. The page's scripts, channel and profile come from the engine
// glue, and every question the page asks goes to it in one line; the session keeps the page state.
WebEngineView {
    id: view
    property DappBrowserSession session: null

    BrowserEngine {
        id: glue
        session: view.session
        view: view
    }

    profile: glue.profile
    webChannel: glue.channel
    webChannelWorld: glue.world
    backgroundColor: Theme.bg
    settings.javascriptCanOpenWindows: false

    onNavigationRequested: (request) => glue.navigation(request)
    onNewWindowRequested: (request) => glue.newWindow(request)
    onJavaScriptDialogRequested: (request) => glue.dialog(request)
    onCertificateError: (error) => glue.certificate(error)
    onLoadingChanged: (info) => glue.loading(info)
    onUrlChanged: if (session) session.observeUrl(url.toString())
    onTitleChanged: if (session) session.observeTitle(title)
    onCanGoBackChanged: if (session) session.observeHistory(canGoBack, canGoForward)
    onCanGoForwardChanged: if (session) session.observeHistory(canGoBack, canGoForward)
    onLoadProgressChanged: if (session) session.observeProgress(loadProgress / 100)
}
