import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The browser's page menu: the connection section (the Network submenu for an EVM connection,
// Disconnect), Reload or Stop in the compact layout, the Your sites item, open in the desktop's
// browser, copy the link, and the connected-sites settings.
PopupMenu {
    id: menu
    property bool connected: false
    property string header
    property bool evmConnected: false
    property var chains: []
    property bool compact: false
    property bool loading: false
    property bool hasUrl: false
    property bool saved: false
    property string outsideText
    signal switchChain(string id)
    signal disconnect()
    signal reload()
    signal toggleSaved()
    signal openOutside()
    signal copyLink()
    signal openSites()

    minimumWidth: 240

    PopupMenuItem {
        objectName: "connectionHeader"
        visible: menu.connected
        height: visible ? implicitHeight : 0
        enabled: false
        text: menu.header
    }
    // The Network submenu, only while the site is connected through EVM: one item per chain, the
    // current one checked.
    Instantiator {
        model: menu.connected && menu.evmConnected ? 1 : 0
        delegate: PopupMenu {
            id: network
            objectName: "networkMenu"
            title: "Network"
            Instantiator {
                model: menu.chains
                delegate: PopupMenuItem {
                    required property var modelData
                    objectName: "chainItem"
                    text: modelData.name
                    symbol: modelData.current ? "checkmark" : ""
                    onTriggered: menu.switchChain(modelData.id)
                }
                onObjectAdded: (index, item) => network.insertItem(index, item)
                onObjectRemoved: (index, item) => network.removeItem(item)
            }
        }
        onObjectAdded: (index, sub) => menu.insertMenu(1, sub)
        onObjectRemoved: (index, sub) => menu.removeMenu(sub)
    }
    PopupMenuItem {
        objectName: "disconnectSite"
        visible: menu.connected
        height: visible ? implicitHeight : 0
        text: "Disconnect this site"
        symbol: "xmark.circle"
        onTriggered: menu.disconnect()
    }
    PopupMenuItem {
        objectName: "menuReload"
        visible: menu.compact
        height: visible ? implicitHeight : 0
        text: menu.loading ? "Stop" : "Reload"
        symbol: "arrow.clockwise"
        onTriggered: menu.reload()
    }
    PopupMenuItem {
        objectName: "toggleSaved"
        visible: menu.hasUrl
        height: visible ? implicitHeight : 0
        text: menu.saved ? "Remove from Your sites" : "Add to Your sites"
        symbol: menu.saved ? "star.slash" : "star"
        onTriggered: menu.toggleSaved()
    }
    PopupMenuItem {
        objectName: "openOutside"
        visible: menu.hasUrl
        height: visible ? implicitHeight : 0
        text: menu.outsideText
        symbol: "safari"
        onTriggered: menu.openOutside()
    }
    PopupMenuItem {
        objectName: "copyLink"
        visible: menu.hasUrl
        height: visible ? implicitHeight : 0
        text: "Copy link"
        symbol: "doc.on.doc"
        onTriggered: menu.copyLink()
    }
    PopupMenuItem {
        objectName: "connectedSites"
        text: "Connected sites"
        symbol: "list.bullet"
        onTriggered: menu.openSites()
    }
}
