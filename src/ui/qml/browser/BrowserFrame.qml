import QtQuick
import Brisel

// The browser page drawn from plain values: the toolbar (back, forward, the address field, reload or
// stop in the wide layout, the page menu, close), the two-point progress strip, the notices and the
// web area (the children) with the failure state over it.
Rectangle {
    id: frame
    property bool compact: false
    property string url
    property string host
    property string path
    property string addressLabel
    property bool canGoBack: false
    property bool canGoForward: false
    property bool loading: false
    property real progress: 0
    property real barWidth: 24
    property string failure
    // Why no page can open in this process at all ("" when pages can): shown in place of the page.
    property string engineBlock
    property bool secure: true
    property var warnings: []
    property bool connected: false
    property bool evmConnected: false
    property string chainName
    property string header
    property var chains: []
    property bool saved: false
    property string outsideText
    default property alias web: webArea.data
    readonly property alias menu: pageMenu
    readonly property alias address: addressField
    signal back()
    signal forward()
    signal reload()
    signal submitted(string text)
    signal closeBrowser()
    signal switchChain(string id)
    signal disconnect()
    signal toggleSaved()
    signal openOutside()
    signal copyLink()
    signal openSites()

    color: Theme.bg

    Column {
        anchors.fill: parent
        spacing: 0
        Row {
            id: bar
            objectName: "browserBar"
            x: frame.compact ? 10 : 14
            width: parent.width - 2 * x
            height: 34 + 16
            spacing: frame.compact ? 4 : 6
            readonly property bool hideHistory: frame.compact && addressField.editing
            PayIconButton {
                objectName: "back"
                visible: !bar.hideHistory
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.left"
                label: "Back"
                enabled: frame.canGoBack
                opacity: frame.canGoBack ? 1 : 0.35
                onClicked: frame.back()
            }
            PayIconButton {
                objectName: "forward"
                visible: !bar.hideHistory
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                label: "Forward"
                enabled: frame.canGoForward
                opacity: frame.canGoForward ? 1 : 0.35
                onClicked: frame.forward()
            }
            BrowserAddress {
                id: addressField
                anchors.verticalCenter: parent.verticalCenter
                width: bar.width - x - (reload.visible ? reload.width + bar.spacing : 0) - 30 - bar.spacing - 30 - bar.spacing
                url: frame.url
                host: frame.host
                path: frame.path
                secure: frame.secure
                warned: frame.warnings.length > 0
                compact: frame.compact
                connected: frame.connected
                chainName: frame.chainName
                addressLabel: frame.addressLabel
                onSubmitted: (text) => frame.submitted(text)
            }
            PayIconButton {
                id: reload
                objectName: "reload"
                visible: !frame.compact
                anchors.verticalCenter: parent.verticalCenter
                symbol: frame.loading ? "xmark.circle" : "arrow.clockwise"
                label: frame.loading ? "Stop" : "Reload"
                onClicked: frame.reload()
            }
            PressStyle {
                id: menuButton
                objectName: "pageMenu"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Page menu"
                contentItem: Rectangle {
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 15
                    color: menuButton.hovered ? Theme.hover : "transparent"
                    Icon { anchors.centerIn: parent; name: "ellipsis"; size: 13; font.weight: Font.DemiBold; color: Theme.muted }
                }
                onClicked: pageMenu.popup(menuButton, 0, menuButton.height)
            }
            PayIconButton {
                objectName: "closeBrowser"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                label: "Close browser"
                onClicked: frame.closeBrowser()
            }
        }
        Item {
            objectName: "progressStrip"
            width: parent.width
            height: 2
            Hairline { width: parent.width }
            Rectangle {
                objectName: "progressBar"
                height: 2
                width: frame.barWidth
                color: Theme.accent
                opacity: frame.loading ? 1 : 0
                Behavior on width { NumberAnimation { duration: Motion.duration(0.25); easing.type: Easing.OutCubic } }
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2) } }
            }
        }
        BrowserNotices {
            objectName: "notices"
            width: parent.width
            warnings: frame.warnings
            secure: frame.secure
            hasUrl: frame.url.length > 0
        }
        Item {
            id: webArea
            objectName: "webArea"
            width: parent.width
            height: parent.height - y
            clip: true
            Rectangle {
                objectName: "failureState"
                visible: frame.failure.length > 0
                anchors.fill: parent
                z: 2
                color: Theme.bg
                EmptyState {
                    y: Math.max(0, (parent.height - implicitHeight) / 3)
                    symbol: "wifi.exclamationmark"
                    title: "This page didn't load"
                    text: frame.failure
                    OutlineButton { objectName: "tryAgain"; text: "Try again"; onClicked: frame.reload() }
                }
            }
            Rectangle {
                objectName: "engineBlocked"
                visible: frame.engineBlock.length > 0
                anchors.fill: parent
                z: 3
                color: Theme.bg
                EmptyState {
                    y: Math.max(0, (parent.height - implicitHeight) / 3)
                    symbol: "exclamationmark.triangle"
                    title: "Pages can't open here"
                    text: frame.engineBlock
                }
            }
        }
    }
    BrowserPageMenu {
        id: pageMenu
        connected: frame.connected
        header: frame.header
        evmConnected: frame.evmConnected
        chains: frame.chains
        compact: frame.compact
        loading: frame.loading
        hasUrl: frame.url.length > 0
        saved: frame.saved
        outsideText: frame.outsideText
        onSwitchChain: (id) => frame.switchChain(id)
        onDisconnect: frame.disconnect()
        onReload: frame.reload()
        onToggleSaved: frame.toggleSaved()
        onOpenOutside: frame.openOutside()
        onCopyLink: frame.copyLink()
        onOpenSites: frame.openSites()
    }
}
