import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The Connectors route: the apps tab (the calendar's access and the saved tool servers) and the two
// catalogues of offers not available yet, each a tab of the page's row (a request from another page
// picks one too); the one sheet the page presents; and the approval host around both.
Page {
    id: page
    property AppRoot app: null
    readonly property string route: "connectors"
    readonly property alias pageModel: connectors

    title: "Connectors"
    subtitle: "Apps and tools you connect"
    tabs: [["apps", "Apps"], ["apis", "APIs"], ["skills", "Skills"]]
    tab: connectors.tab
    // A click on the tab row; the page's state follows it, and the row follows a request.
    onTabChanged: connectors.tab = tab
    Connections {
        target: connectors
        function onTabChanged() { if (page.tab !== connectors.tab) page.tab = connectors.tab }
    }

    ConnectorsViewModel {
        id: connectors
        model: page.app ? page.app.model : null
        store: page.app ? page.app.connectors : null
    }
    ApprovalHost {
        id: approvals
        model: page.app ? page.app.model : null
        sheetOpen: connectors.sheetOpen
        onCloseSheets: connectors.closeSheet()
    }
    Component.onCompleted: {
        if (app) app.calendar.refreshAccess()
        connectors.appeared()
    }

    trailing: Component {
        OutlineButton {
            objectName: "addMCPButton"
            text: "MCP"
            leftPadding: 12
            contentItem: Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 13
                    color: Theme.text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "MCP"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.text
                }
            }
            onClicked: connectors.openAdd()
        }
    }
    body: Component {
        Item {
            implicitHeight: content.item ? content.item.implicitHeight : 0
            Loader {
                id: content
                width: parent.width
                sourceComponent: connectors.content === "apis" ? apis
                               : connectors.content === "skills" ? skills : apps
            }
        }
    }
    Component {
        id: apps
        AppsTab {
            access: page.app ? page.app.calendar.access : 0
            calendarMissing: page.app ? page.app.calendar.serviceMissing : false
            servers: connectors.servers
            binanceConnected: page.app ? page.app.connectors.binanceConnected : false
            // A stored pair opens the account, none the connect sheet.
            onBinanceAsked: binanceConnected ? connectors.openBinance() : connectors.openBinanceConnect()
            onAllowAsked: page.app.calendar.requestAccess()
            onSettingsAsked: page.app.calendar.openAccessSettings()
            onAddAsked: connectors.openAdd()
            onServerAsked: (id) => connectors.openServer(id)
        }
    }
    Component {
        id: apis
        ApisCatalog { offers: connectors.apis }
    }
    Component {
        id: skills
        SkillsCatalog { items: connectors.skills }
    }

    Popup {
        id: sheet
        objectName: "connectorSheet"
        parent: T.Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        modal: true
        focus: true
        padding: 0
        visible: connectors.sheetOpen && page.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: connectors.closeSheet()
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            objectName: "sheetLoader"
            // A new identity builds the sheet anew.
            property string identity: connectors.sheetId
            onIdentityChanged: { active = false; active = identity.length > 0 }
            active: identity.length > 0
            focus: true
            sourceComponent: connectors.sheetCase === "addMCP" ? addSheet
                           : connectors.sheetCase === "server" ? serverSheet
                           : connectors.sheetCase === "binanceConnect" ? binanceConnectSheet
                           : connectors.sheetCase === "binance" ? binanceSheet : null
        }
    }
    Component {
        id: addSheet
        MCPAddSheet {
            objectName: "addMCPSheet"
            app: page.app
            onDismiss: connectors.closeSheet()
        }
    }
    Component {
        id: serverSheet
        MCPServerSheet {
            objectName: "serverSheet"
            app: page.app
            serverId: connectors.sheetServer
            onDismiss: connectors.closeSheet()
        }
    }
    Component {
        id: binanceConnectSheet
        BinanceConnectSheet {
            app: page.app
            onDismiss: connectors.closeSheet()
            onConnected: {
                connectors.closeSheet()
                if (page.app) page.app.toasts.show("Binance connected")
            }
        }
    }
    Component {
        id: binanceSheet
        BinanceSheet {
            app: page.app
            host: approvals
            onDismiss: connectors.closeSheet()
        }
    }
}
