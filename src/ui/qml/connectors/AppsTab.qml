import QtQuick
import Brisel

// The apps tab: the calendar row, the exchange's row, the saved tool servers (or the row that adds the first one) under
// their label and the notice that the assistant doesn't use them yet.
Column {
    id: tab
    // The calendar store's access (0 unknown, 1 full, 2 write-only, 3 denied).
    property int access: 0
    // Whether the desktop's calendar service is missing.
    property bool calendarMissing: false
    // {id, name, subtitle} in stored order.
    property var servers: []
    // Whether the user's exchange key pair is stored.
    property bool binanceConnected: false
    signal binanceAsked()
    signal allowAsked()
    signal settingsAsked()
    signal addAsked()
    signal serverAsked(string id)
    objectName: "appsTab"
    spacing: 0

    CalendarRow {
        objectName: "calendarRow"
        width: tab.width
        access: tab.access
        missing: tab.calendarMissing
        onAllowAsked: tab.allowAsked()
        onSettingsAsked: tab.settingsAsked()
    }
    ServerRow {
        objectName: "binanceRow"
        width: tab.width
        name: "Binance"
        subtitle: tab.binanceConnected ? "Connected" : "Not connected"
        onClicked: tab.binanceAsked()
    }
    Text {
        topPadding: 22
        bottomPadding: 4
        text: "MCP servers"
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    Text {
        objectName: "serversNotice"
        width: tab.width
        bottomPadding: 6
        text: "Coming soon: Brisel using these tools in chat. For now you run a tool yourself from its server."
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
    }
    AddServerRow {
        visible: tab.servers.length === 0
        width: tab.width
        onClicked: tab.addAsked()
    }
    Repeater {
        model: tab.servers
        ServerRow {
            required property var modelData
            objectName: "serverRow"
            width: tab.width
            name: modelData.name
            subtitle: modelData.subtitle
            onClicked: tab.serverAsked(modelData.id)
        }
    }
}
