import QtQuick
import Brisel

// The perp position sheet: "position" shows a HYPE long's details from plain values under the sheet's
// header (`sheetCase` "long", or "error" with a refused close's sentence and no protections), and
// "closed" the sheet itself over the app root, whose account holds no position.
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "position"
    property string sheetCase: "long"
    color: Theme.bg

    readonly property var stats: [
        { label: "Size", value: "50 HYPE", tone: "text" }, { label: "Notional", value: "$2,006.00", tone: "text" },
        { label: "Entry", value: "$38.87", tone: "text" }, { label: "Mark", value: "$40.12", tone: "text" },
        { label: "Liquidation", value: "$31.40", tone: "text" }, { label: "Margin used", value: "$401.20", tone: "text" },
        { label: "ROE", value: "+15.55%", tone: "green" }, { label: "Funding / h", value: "0.0013%", tone: "text" },
        { label: "Funding since open", value: "Paid $1.84", tone: "red" }]
    readonly property var closeOptions: [{ fraction: 0.25, text: "25%", kind: "plain", label: "Close 25 percent" },
                                         { fraction: 0.5, text: "50%", kind: "plain", label: "Close 50 percent" },
                                         { fraction: 1, text: "100%", kind: "primary", label: "Close all of it" }]

    Loader {
        anchors.fill: parent
        sourceComponent: scene.view === "closed" ? closed : position
    }
    Component {
        id: position
        Item {
            SheetPaper { anchors.fill: parent }
            Column {
                width: parent.width
                PerpSheetHeader {
                    width: parent.width
                    height: implicitHeight
                    coin: "HYPE"
                    logoKey: "HYPE"
                    title: "HYPE perp"
                    subtitle: "Long 5x, cross on Hyperliquid"
                }
                Hairline {}
                Item { width: 1; height: 16 }
                PerpSheetDetails {
                    x: 20
                    width: parent.width - 40
                    pnl: "+$62.40"
                    pnlTone: "green"
                    marginReturn: "+15.55% of the margin it uses"
                    marginReturnTone: "green"
                    stats: scene.stats
                    fundingLine: "At the current rate you pay about $0.03 an hour in funding."
                    protections: scene.sheetCase === "error" ? []
                               : [{ oid: 11, kind: "Take profit", dotTone: "green", price: "$43.20", size: "" },
                                  { oid: 12, kind: "Stop loss", dotTone: "red", price: "$38.00", size: "" }]
                    orders: [{ oid: 13, coin: "HYPE", logoKey: "HYPE", title: "Buy 10 HYPE", detail: "Limit $37.50" }]
                    ordersTitle: "Open HYPE orders"
                    closeOptions: scene.closeOptions
                    cancelling: scene.sheetCase === "error" ? [] : [12]
                    error: scene.sheetCase === "error" ? "25% is smaller than the smallest HYPE order. Close more of it." : ""
                    explorerLink: "https://app.hyperliquid.xyz/explorer/address/0x9858EfFD232B4033E47d90003D41EC34EcaEda94"
                }
            }
        }
    }
    Component {
        id: closed
        PerpPositionSheet {
            width: scene.width
            height: scene.height
            app: scene.app
            coin: "HYPE"
        }
    }
}
