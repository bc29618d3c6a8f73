import QtQuick
import Brisel

// The settings' Sites tab: every site connected in Brisel's browser, with the wallet and accounts it
// sees and when it last asked, each with its Disconnect, and Disconnect all under them; with none,
// the way to Explore.
Column {
    id: pane
    objectName: "settingsSites"
    property AppRoot app: null
    readonly property var sites: app ? app.connectedSites : null
    readonly property bool empty: !sites || sites.count === 0

    spacing: 0

    Text {
        width: pane.width
        text: "Sites you connected in Brisel's browser can see that wallet's address and ask for signatures. Each signature still needs your approval."
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 8 }

    EmptyState {
        objectName: "sitesEmpty"
        visible: pane.empty
        width: pane.width
        symbol: "globe"
        title: "No connected sites"
        text: "Open an app from Explore and connect it to see it here."
        OutlineButton {
            objectName: "openExplore"
            text: "Open Explore"
            onClicked: pane.app.model.openPage("explore")
        }
    }

    Repeater {
        model: pane.empty ? null : pane.sites
        delegate: Column {
            required property int index
            required property string origin
            required property string host
            required property string sub
            required property bool unsaved
            objectName: "siteRow"
            width: pane.width
            Hairline { visible: index > 0 }
            SettingRow {
                width: parent.width
                title: host
                sub: parent.sub
                PayPillButton {
                    objectName: unsaved ? "retryDisconnect" : "disconnectSite"
                    kind: "outline"
                    text: unsaved ? "Retry" : "Disconnect"
                    onClicked: unsaved ? pane.sites.retry() : pane.sites.disconnect(origin)
                }
            }
        }
    }

    Item {
        visible: !pane.empty
        width: pane.width
        height: visible ? 14 + all.implicitHeight : 0
        PayPillButton {
            id: all
            objectName: "disconnectAll"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            kind: "outline"
            text: "Disconnect all"
            onClicked: pane.sites.disconnectAll()
        }
    }
}
