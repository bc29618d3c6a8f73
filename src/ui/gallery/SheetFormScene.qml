import QtQuick
import QtQuick.Layouts
import Brisel

// The form parts: fields focused and not, a menu field, wide buttons of each kind enabled, pressed
// and disabled, a control that is not available yet, chips and rows on, off and hovered.
Rectangle {
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    Row {
        x: 28
        y: 28
        spacing: 36
        Column {
            width: 360
            spacing: 14
            FormField {
                width: parent.width
                label: "Amount"
                trailing: "Balance 1,204.50"
                BoxedTextField { placeholder: "0.00" }
            }
            FormField {
                width: parent.width
                label: "To"
                BoxedTextField { text: "0x52908400098527886E0F7030069857D2E4169EE7"; mono: true; focused: true }
            }
            FormField {
                width: parent.width
                label: "Network"
                MenuField { current: "Ethereum"; currentLogo: "ethereum"; options: ["Ethereum", "Base", "Solana"] }
            }
            FormField {
                width: parent.width
                label: "Speed"
                MenuField { current: "Normal"; currentSymbol: "clock"; options: ["Normal", "Fast"] }
            }
            NotYet {
                reason: "Coming soon"
                WideButton { width: 360; text: "Schedule"; kind: "plain" }
            }
        }
        Column {
            width: 300
            spacing: 10
            WideButton { width: parent.width; text: "Review send" }
            WideButton { width: parent.width; text: "Pressed"; down: true }
            WideButton { width: parent.width; text: "Approve"; kind: "accent" }
            WideButton { width: parent.width; text: "Pressed"; kind: "accent"; down: true }
            WideButton { width: parent.width; text: "Cancel"; kind: "plain" }
            WideButton { width: parent.width; text: "Pressed"; kind: "plain"; down: true }
            WideButton { width: parent.width; text: "Disabled black"; enabled: false }
            WideButton { width: parent.width; text: "Disabled accent"; kind: "accent"; enabled: false }
            WideButton { width: parent.width; text: "Disabled plain"; kind: "plain"; enabled: false }
        }
        Column {
            width: 340
            spacing: 14
            WrapRow {
                width: parent.width
                spacing: 6
                SelectChip { text: "Ethereum"; logo: "ethereum"; on: true }
                SelectChip { text: "Base"; logo: "base" }
                SelectChip { text: "Solana"; logo: "solana" }
                SelectChip { text: "25%" }
                SelectChip { text: "50%" }
                SelectChip { text: "Max"; down: true }
                SelectChip { text: "A chip with a longer title" }
            }
            SelectRow {
                width: parent.width
                text: "Main"
                subtitle: "0x5290…69EE7"
                mono: true
                on: true
                leading: Component { WalletSymbolTile { symbol: "wallet.bifold"; size: 34 } }
                trailing: Component { Icon { name: "checkmark.circle.fill"; size: 16; color: Theme.text } }
            }
            SelectRow {
                width: parent.width
                text: "Savings (hovered)"
                subtitle: "Ethereum and Base"
                hover: true
                leading: Component { WalletSymbolTile { symbol: "wallet.bifold"; size: 34 } }
            }
            SelectRow {
                width: parent.width
                text: "Trading"
                subtitle: "Off"
                leading: Component { WalletSymbolTile { symbol: "wallet.bifold"; size: 34; tint: Theme.accent } }
                trailing: Component { PillTag { text: "New"; tint: Theme.green; dot: true } }
            }
        }
    }
}
