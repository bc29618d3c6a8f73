import QtQuick
import Brisel

// The display parts: facts, notes, tags, rows with their highlight, empty note, section labels,
// token logos and a network stack, round actions, the QR code (and its stand-in past the limit),
// the card surface, chips and the hide button pressed and not, the mood dial and the donut.
Rectangle {
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    Row {
        x: 28
        y: 28
        spacing: 36
        Column {
            width: 360
            spacing: 12
            SectionLabel { text: "Review"; Text { text: "2 lines"; font.pointSize: Theme.pt(12); color: Theme.hint } }
            DetailLines {
                width: parent.width
                lines: [["To", "0x52908400098527886E0F7030069857D2E4169EE7"], ["Amount", "25 USDC"], ["Nonce", "42"]]
                monoKeys: ["Nonce"]
            }
            NoteBox { width: parent.width; symbol: "exclamationmark.triangle.fill"; tint: Theme.amber; text: "This address is new to you. Check it before you send." }
            NoteBox { width: parent.width; symbol: "checkmark.circle.fill"; tint: Theme.green; text: "The address matches the network." }
            Row {
                spacing: 8
                PillTag { text: "Whitelisted"; tint: Theme.green; dot: true }
                PillTag { text: "Blocked"; tint: Theme.red }
                PillTag { text: "Pending"; tint: Theme.amber; dot: true }
            }
            SectionLabel { text: "Recent" }
            RowList {
                width: parent.width
                model: ["Sent 25 USDC", "Received 0.1 ETH", "Swapped ETH for USDC"]
                delegate: Component {
                    RowButtonStyle {
                        property var modelData
                        hover: modelData === "Received 0.1 ETH"
                        down: modelData === "Swapped ETH for USDC"
                        contentItem: Text {
                            topPadding: 10
                            bottomPadding: 10
                            text: parent.modelData
                            font.pointSize: Theme.pt(13.5)
                            color: Theme.text
                        }
                    }
                }
            }
            EmptyNote { text: "No saved addresses yet." }
        }
        Column {
            width: 300
            spacing: 16
            Row {
                spacing: 18
                TokenLogo { symbol: "USDC"; chainId: "base"; chainLogo: "base"; size: 36 }
                TokenLogo { symbol: "ETH"; chainId: "ethereum"; chainLogo: "eth"; size: 36 }
                TokenLogo { symbol: "SOL"; chainId: "solana"; chainLogo: "solana"; size: 36 }
                TokenLogo { symbol: "USDC"; size: 36 }
                ChainStack { logos: ["ethereum", "base", "arbitrum", "solana"]; size: 20 }
            }
            Row {
                spacing: 14
                RoundAction { text: "Send"; symbol: "arrow.up.right"; accent: true }
                RoundAction { text: "Receive"; symbol: "arrow.down.left" }
                RoundAction { text: "Swap"; symbol: "arrow.left.arrow.right"; hover: true }
                RoundAction { text: "Pressed"; symbol: "plus"; down: true }
            }
            Row {
                spacing: 16
                AddressQR { width: 150; height: 150; text: "0x52908400098527886E0F7030069857D2E4169EE7" }
                AddressQR { width: 90; height: 90; text: "x".repeat(2332) }
            }
            Row {
                spacing: 12
                Hairline { width: 120; anchors.verticalCenter: parent.verticalCenter }
                WalletSymbolTile { symbol: "wallet.bifold"; size: 36; tint: Theme.accent }
            }
        }
        Column {
            width: 300
            spacing: 16
            CardSurface {
                width: 300
                height: 120
                Text { x: 16; y: 16; text: "Card surface"; font.pointSize: Theme.pt(14); color: Theme.text }
                HideButton { x: parent.width - 28; y: 8 }
                HideButton { x: parent.width - 56; y: 8; down: true }
            }
            Row {
                spacing: 8
                ChipStyle { text: "What's my balance?" }
                ChipStyle { text: "Pressed"; down: true }
            }
            PressStyle {
                down: true
                contentItem: Rectangle {
                    implicitWidth: 140
                    implicitHeight: 40
                    radius: 10
                    color: Theme.accent
                    Text { anchors.centerIn: parent; text: "Pressed tile"; color: "white" }
                }
            }
            Row {
                spacing: 16
                MoodDial { width: 200; height: 78; value: 3; tickColor: Theme.text; accent: Theme.accent; labelColor: Theme.hint }
                Donut {
                    width: 76
                    height: 76
                    parts: [{ fraction: 0.5, color: Theme.accent }, { fraction: 0.3, color: Theme.green },
                            { fraction: 0.012, color: Theme.red }, { fraction: 0.188, color: Theme.amber }]
                }
            }
            Row {
                spacing: 16
                MoodDial { width: 120; height: 78; value: -12; tickColor: Theme.text; accent: Theme.accent; labelColor: Theme.hint }
                Donut { width: 76; height: 76; parts: [{ fraction: 1, color: Theme.text }] }
            }
        }
    }
}
