import QtQuick
import QtQuick.Templates as T
import Brisel

// A server's tools: the loading line, the listing's failure in red, a line for a server without
// tools or without a usable address, one row per tool, and "Remove server" in every state.
Column {
    id: list
    // "loading", "failed", "listed", "none" or "unusable".
    property string status: "loading"
    property string error
    property string note
    // {name, description, hasDescription}.
    property var tools: []
    signal toolPicked(string name)
    signal removeAsked()
    objectName: "toolList"
    spacing: 0

    MarketStatus {
        objectName: "toolsLoading"
        visible: list.status === "loading"
        width: list.width
        kind: "loading"
        text: "Loading tools"
    }
    Text {
        objectName: "toolsError"
        visible: list.status === "failed"
        width: list.width
        text: list.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
    Text {
        objectName: "toolsNote"
        visible: list.note.length > 0
        width: list.width
        text: list.note
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    Repeater {
        model: list.tools
        ToolRow {
            required property var modelData
            objectName: "toolRow"
            width: list.width
            name: modelData.name
            description: modelData.description
            hasDescription: modelData.hasDescription
            onClicked: list.toolPicked(modelData.name)
        }
    }
    T.Button {
        FocusRing {}
        id: remove
        objectName: "removeServer"
        topPadding: 6
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        background: Item {}
        contentItem: Text {
            text: "Remove server"
            font.pointSize: Theme.pt(13)
            font.weight: Font.Medium
            color: Theme.red
        }
        onClicked: list.removeAsked()
    }
}
