import QtQuick
import QtQuick.Layouts
import Brisel

// Adds a remote tool server by its https address and, when it asks for one, an access token. The
// store checks, connects and lists; the sheet shows the running add and its failure, and closes on
// success (the toast names the server and its tool count).
SheetChrome {
    id: chrome
    // `app` (the chrome's): the connector store and the toast.
    readonly property alias adder: adding
    title: "Add an MCP server"
    subtitle: "Tools you can run"
    width: 460

    MCPAddState {
        id: adding
        store: chrome.app ? chrome.app.connectors : null
        model: chrome.app ? chrome.app.model : null
        onAdded: chrome.dismiss()
    }

    AddServerForm {
        width: parent.width
        url: adding.url
        token: adding.token
        error: adding.error
        onUrlEdited: (text) => adding.url = text
        onTokenEdited: (text) => adding.token = text
    }

    foot: [
        BusyButton {
            objectName: "addButton"
            Layout.fillWidth: true
            text: "Add server"
            busyText: "Connecting"
            busy: adding.busy
            enabled: adding.canAdd
            onClicked: adding.add()
        }
    ]
}
