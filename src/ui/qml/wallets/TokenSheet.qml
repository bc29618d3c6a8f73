import QtQuick
import QtQuick.Layouts
import Brisel

// One token as the user holds it across wallets and networks: its value, price and change, the
// three actions (handed to the page's token-action handler), and where the coins sit.
SheetChrome {
    id: sheet
    // `app` (the chrome's) for the toasts; the group comes from the page's sheet slot.
    property WalletsPageModel pageState: null
    readonly property alias token: token

    objectName: "tokenSheet"
    title: token.title
    subtitle: token.subtitle
    width: 540

    TokenSheetState {
        id: token
        page: sheet.pageState
    }

    Item {
        width: parent.width
        height: Math.max(logo.height, figures.implicitHeight)
        TokenLogo {
            id: logo
            anchors.verticalCenter: parent.verticalCenter
            symbol: token.symbol
            chainId: token.logoChainID
            chainLogo: token.logoChainLogo
            size: 40
        }
        Column {
            id: figures
            anchors.left: logo.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { objectName: "tokenHeadline"; text: token.headline; textFormat: Text.PlainText; font.pointSize: Theme.pt(24); font.weight: Font.DemiBold; color: Theme.text }
            Text {
                objectName: "tokenChangeLine"
                text: token.change
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: token.changeTone > 0 ? Theme.green : token.changeTone < 0 ? Theme.red : Theme.muted
            }
        }
        Column {
            objectName: "tokenPrice"
            visible: token.priced
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { anchors.right: parent.right; text: "Price"; textFormat: Text.PlainText; font.pointSize: Theme.pt(11.5); color: Theme.hint }
            Text { anchors.right: parent.right; text: token.price; textFormat: Text.PlainText; font.pointSize: Theme.pt(13.5); color: Theme.text }
        }
    }
    RowLayout {
        width: parent.width
        spacing: 0
        Repeater {
            model: [["Send", "arrow.up.right", "send"], ["Swap", "arrow.triangle.2.circlepath", "swap"],
                    ["Receive", "arrow.down.to.line", "receive"]]
            delegate: Item {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: action.implicitHeight
                RoundAction {
                    id: action
                    objectName: "token-" + modelData[2]
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData[0]
                    symbol: modelData[1]
                    onClicked: token.act(modelData[2])
                }
            }
        }
    }
    SectionLabel { width: parent.width; text: "Where it is" }
    RowList {
        width: parent.width
        model: token.rows
        delegate: Item {
            property var modelData
            objectName: "tokenPlace"
            implicitHeight: 24 + 16
            width: parent ? parent.width : 0
            LogoMark { id: mark; anchors.verticalCenter: parent.verticalCenter; name: modelData ? modelData.logo : ""; size: 24 }
            Column {
                anchors.left: mark.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text { text: modelData ? modelData.wallet : ""; textFormat: Text.PlainText; font.pointSize: Theme.pt(13.5); font.weight: Font.Medium; color: Theme.text }
                Text { text: modelData ? modelData.chainName : ""; textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted }
            }
            Column {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text { anchors.right: parent.right; text: modelData ? modelData.value : ""; textFormat: Text.PlainText; font.pointSize: Theme.pt(13.5); color: Theme.text }
                Text { anchors.right: parent.right; text: modelData ? modelData.amount : ""; textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted }
            }
        }
    }
    Text { text: "Prices from CoinGecko."; textFormat: Text.PlainText; font.pointSize: Theme.pt(11.5); color: Theme.hint }
}
