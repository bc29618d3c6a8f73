import QtQuick
import QtQuick.Layouts
import Brisel

// One entry of the activity feed: its amount and status, the network, wallet, time and hash, with
// Copy hash (the whole hash) and View on explorer (only an http or https page). Back when the
// history sheet shows it in place of its list, else Close.
SheetChrome {
    id: sheet
    // `app` (the chrome's): the activity feed, the wallets and the toasts.
    property string itemID: ""
    readonly property alias detail: detail

    objectName: "activityDetailSheet"
    title: detail.title
    subtitle: detail.subtitle
    width: 460

    ActivityDetailState {
        id: detail
        feed: sheet.app ? sheet.app.activity : null
        wallets: sheet.app ? sheet.app.wallets : null
        itemID: sheet.itemID
    }

    Item {
        width: parent.width
        height: Math.max(headline.implicitHeight, pill.implicitHeight)
        Text {
            id: headline
            objectName: "detailHeadline"
            anchors.left: parent.left
            anchors.right: pill.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: detail.headline
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(24)
            font.weight: Font.DemiBold
            color: Theme.text
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.pt(24) * 0.6
            maximumLineCount: 1
        }
        PillTag {
            id: pill
            objectName: "detailStatus"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            dot: true
            text: detail.status
            tint: detail.statusTone > 0 ? Theme.green : detail.statusTone < 0 ? Theme.red : Theme.amber
        }
    }
    DetailLines {
        objectName: "detailLines"
        width: parent.width
        lines: detail.lines
        monoKeys: ["Tx"]
    }

    foot: [
        WideButton {
            objectName: "copyHash"
            visible: detail.hash.length > 0
            Layout.fillWidth: true
            kind: "plain"
            text: "Copy hash"
            onClicked: {
                Ui.copyText(detail.hash)
                if (sheet.app) sheet.app.toasts.show("Transaction hash copied")
            }
        },
        WideButton {
            objectName: "viewOnExplorer"
            Layout.fillWidth: true
            kind: "black"
            text: "View on explorer"
            enabled: detail.link.length > 0
            onClicked: if (detail.link.length > 0) Qt.openUrlExternally(detail.link)
        }
    ]
}
