import QtQuick
import Brisel

// One saved server: its tools (listed once a run of the app when the store holds none), a tool's
// runner in place of the list, and removal.
SheetChrome {
    id: chrome
    // `app` (the chrome's): the connector store and the toast.
    property string serverId
    // The tool being run; "" while the list shows.
    property string toolName
    readonly property alias server: server
    title: server.title
    subtitle: server.subtitle
    width: 460
    hasBack: toolName.length > 0
    onBack: toolName = ""

    MCPServerState {
        id: server
        store: chrome.app ? chrome.app.connectors : null
        model: chrome.app ? chrome.app.model : null
        serverId: chrome.serverId
        onRemoved: chrome.dismiss()
    }
    Component.onCompleted: server.start()

    Loader {
        objectName: "runnerSlot"
        active: chrome.toolName.length > 0
        visible: active
        width: parent.width
        sourceComponent: Component {
            MCPToolRunner {
                objectName: "toolRunner"
                app: chrome.app
                serverId: chrome.serverId
                toolName: chrome.toolName
            }
        }
    }
    ToolList {
        visible: chrome.toolName.length === 0
        width: parent.width
        status: server.status
        error: server.error
        note: server.note
        tools: server.tools
        onToolPicked: (name) => chrome.toolName = name
        onRemoveAsked: server.remove()
    }
}
