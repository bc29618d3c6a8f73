import QtQuick
import Brisel

// The activity list in one of its looks ("before", "loading", "empty", "filled", "filled-one",
// "failed" or "filter-open"), from plain values: every kind, every status colour, rows with and
// without wallet names.
Rectangle {
    id: scene
    property var app: null
    property string look: "filled"
    readonly property bool hasRows: look === "filled" || look === "filled-one" || look === "failed"
                                    || look === "filter-open"
    color: Theme.bg

    ListModel {
        id: all
        ListElement { itemID: "1"; what: "Received 0.5 ETH"; detailLine: "Dec 19, 4:05 PM, Main"; amountText: "+0.5 ETH"; symbol: "arrow.down.left"; badge: "ethereum"; status: ""; incoming: true; statusFailed: false }
        ListElement { itemID: "2"; what: "Sent 25 USDC to Alice"; detailLine: "Dec 19, 3:40 PM, From Brisel, Savings"; amountText: "−25 USDC"; symbol: "arrow.up.right"; badge: "base"; status: ""; incoming: false; statusFailed: false }
        ListElement { itemID: "3"; what: "Swap 0.5 ETH to about 1,500 USDC"; detailLine: "Dec 19, 2:12 PM, VESK Intents, to Solana, Main"; amountText: ""; symbol: "arrow.left.arrow.right"; badge: "base"; status: "Solvers are filling the swap on VESK Intents"; incoming: false; statusFailed: false }
        ListElement { itemID: "4"; what: "Added 100 USDC"; detailLine: "Dec 18, 9:30 AM, Card deposit"; amountText: "+100 USDC"; symbol: "tray.and.arrow.down"; badge: "arbitrum"; status: "Pending"; incoming: false; statusFailed: false }
        ListElement { itemID: "5"; what: "Approved a contract"; detailLine: "Dec 17, 6:02 PM, app.example, Savings"; amountText: ""; symbol: "doc.text"; badge: "polygon"; status: "Failed"; incoming: false; statusFailed: true }
        ListElement { itemID: "6"; what: "Swap 2 SOL to 0.01 BTC"; detailLine: "Dec 16, 11:47 AM, VESK Intents, to Bitcoin"; amountText: ""; symbol: "arrow.left.arrow.right"; badge: "vesk"; status: "Refunded"; incoming: false; statusFailed: false }
        ListElement { itemID: "7"; what: "Bought 1,250 BONK"; detailLine: "Dec 15, 8:15 PM, Jupiter"; amountText: "−0.02 SOL"; symbol: "arrow.left.arrow.right"; badge: "solana"; status: ""; incoming: false; statusFailed: false }
    }
    ListModel {
        id: one
        ListElement { itemID: "1"; what: "Received 0.5 ETH"; detailLine: "Dec 19, 4:05 PM"; amountText: "+0.5 ETH"; symbol: "arrow.down.left"; badge: "ethereum"; status: ""; incoming: true; statusFailed: false }
        ListElement { itemID: "3"; what: "Swap 0.5 ETH to about 1,500 USDC"; detailLine: "Dec 19, 2:12 PM, VESK Intents, to Solana"; amountText: ""; symbol: "arrow.left.arrow.right"; badge: "base"; status: "Waiting for your deposit"; incoming: false; statusFailed: false }
        ListElement { itemID: "8"; what: "Contract call"; detailLine: "Dec 14, 1:00 PM"; amountText: "−0.001 ETH"; symbol: "doc.text"; badge: ""; status: ""; incoming: false; statusFailed: false }
    }

    ActivityListBody {
        id: list
        x: 28
        y: 24
        width: parent.width - 56
        rows: scene.look === "filled-one" ? one : scene.hasRows ? all : null
        countText: scene.look === "before" || scene.look === "loading" ? ""
                 : scene.look === "empty" ? "Nothing yet"
                 : scene.look === "filled-one" ? "3 recent" : "7 recent"
        status: scene.look === "loading" ? "loading" : scene.look === "empty" ? "empty" : ""
        statusText: scene.look === "loading" ? "Reading your history"
                  : "Deposits, sends and swaps show here. Solana and VESK come straight from the chain."
        failureText: scene.look === "failed" ? "Couldn't read all of the Base, Hyperliquid, Solana history" : ""
        sourceNote: scene.look === "before" || scene.look === "loading" ? ""
                  : "Solana and VESK from the chain. Base, Arbitrum and Ethereum show what Brisel did on this device."
        refreshEnabled: scene.look !== "loading"
        chainID: scene.look === "filled-one" ? "base" : ""
    }
    Timer {
        running: scene.look === "filter-open"
        interval: 50
        onTriggered: list.openFilter()
    }
}
