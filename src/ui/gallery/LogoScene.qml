import QtQuick
import Brisel

// The app's mark at the sizes the views use, and logo tiles by name: the app's own, round logos and
// app tiles (a placeholder ring where the resources carry no picture), the pictures the shipped sets
// give, and initial tiles as circles below 32 points and rounded squares from 32 up.
Rectangle {
    color: Theme.bg
    Column {
        x: 24
        y: 24
        spacing: 22
        Row {
            spacing: 28
            BriselMark { markHeight: 15 }
            BriselMark { markHeight: 20 }
            BriselMark { markHeight: 100 }
            BriselMark { markHeight: 100; color: Theme.text }
        }
        Repeater {
            model: [28, 40]
            delegate: Row {
                required property int modelData
                spacing: 14
                Repeater {
                    model: ["Brisel", "Aave v3", "Google Calendar", "Acme", "3Com", "42", "Éclair", "Brisel AI", "Kalshi"]
                    delegate: Column {
                        required property string modelData
                        spacing: 4
                        LogoMark { name: modelData; size: parent.parent.modelData }
                        Text { text: modelData; font.pixelSize: 10; color: Theme.muted }
                    }
                }
            }
        }
        Row {
            spacing: 14
            Repeater {
                model: ["Ethereum", "Base", "Arbitrum", "Polygon", "Solana", "BTC", "USDC", "USDT", "Uniswap",
                        "Lido", "Pepe", "Coinbase", "HyperEVM", "Robinhood Chain", "TON"]
                delegate: Column {
                    required property string modelData
                    spacing: 4
                    LogoMark { name: modelData; size: 36 }
                    Text { text: modelData; font.pixelSize: 10; color: Theme.muted }
                }
            }
        }
    }
}
