import QtQuick
import Brisel

// The payments kit's controls in their states: chips on, hovered and off; the wide button's four
// kinds and each disabled; the pill kinds at rest and pressed; the icon button at rest and hovered;
// rows at rest, hovered and pressed with their rules; the empty state with and without text.
Rectangle {
    color: Theme.bg
    component Caption: Text { font.pointSize: Theme.pt(11); color: Theme.hint }
    Column {
        x: 28
        y: 24
        width: parent.width - 56
        spacing: 14
        Caption { text: "PayChip: on, off, hovered, on while hovered, with a logo" }
        Row {
            spacing: 10
            PayChip { text: "On"; on: true }
            PayChip { text: "Off" }
            PayChip { text: "Hovered"; hover: true }
            PayChip { text: "On, hovered"; on: true; hover: true }
            PayChip { text: "Landlord"; PayLogo { name: "Landlord"; size: 16; anchors.verticalCenter: parent.verticalCenter } }
            PayChip { text: "Ana Lopez"; on: true; PayLogo { name: "Ana Lopez"; size: 16; anchors.verticalCenter: parent.verticalCenter } }
        }
        Caption { text: "PayWideButton: black, accent, plain, danger; below, each disabled" }
        Grid {
            columns: 4
            spacing: 10
            PayWideButton { width: 220; kind: "black"; text: "Save payment" }
            PayWideButton { width: 220; kind: "accent"; text: "Review" }
            PayWideButton { width: 220; kind: "plain"; text: "Cancel" }
            PayWideButton { width: 220; kind: "danger"; text: "Delete" }
            PayWideButton { width: 220; kind: "black"; text: "Save payment"; enabled: false }
            PayWideButton { width: 220; kind: "accent"; text: "Review"; enabled: false }
            PayWideButton { width: 220; kind: "plain"; text: "Cancel"; enabled: false }
            PayWideButton { width: 220; kind: "danger"; text: "Delete"; enabled: false }
        }
        Caption { text: "PayPillButton: black, accent, outline; then each pressed" }
        Row {
            spacing: 10
            PayPillButton { kind: "black"; text: "Buy" }
            PayPillButton { kind: "accent"; text: "Pay now" }
            PayPillButton { kind: "outline"; text: "Skip" }
            Item { width: 20; height: 1 }
            PayPillButton { kind: "black"; text: "Buy"; down: true }
            PayPillButton { kind: "accent"; text: "Pay now"; down: true }
            PayPillButton { kind: "outline"; text: "Skip"; down: true }
        }
        Caption { text: "PayIconButton: at rest and hovered" }
        Row {
            spacing: 10
            PayIconButton { symbol: "xmark"; label: "Close" }
            PayIconButton { symbol: "xmark"; label: "Close"; hover: true }
        }
        Caption { text: "PayRowStyle rows with their rules: at rest, hovered, pressed" }
        Column {
            x: 10
            width: 420
            Repeater {
                model: [["Landlord", "Rent, monthly", false, false], ["Mom", "Weekly", true, false], ["My Trading", "Once", false, true]]
                delegate: PayRowStyle {
                    required property var modelData
                    required property int index
                    width: 420
                    hover: modelData[2]
                    down: modelData[3]
                    PayLine { shown: index > 0 }
                    contentItem: Row {
                        topPadding: 11
                        bottomPadding: 11
                        spacing: 12
                        PayLogo { name: modelData[0]; size: 32 }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: modelData[0]; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text }
                            Text { text: modelData[1]; font.pointSize: Theme.pt(12.5); color: Theme.muted }
                        }
                    }
                }
            }
        }
        Caption { text: "EmptyState: with text, and without text (the action keeps its space above)" }
        Row {
            spacing: 20
            Rectangle {
                width: 460; height: empty1.implicitHeight; color: Theme.subtle
                EmptyState {
                    id: empty1
                    symbol: "calendar"; title: "No scheduled payments"
                    text: "Schedule rent, a salary or a subscription, and pay each one through Send when it falls due."
                    BlackButton { text: "Schedule a payment" }
                }
            }
            Rectangle {
                width: 460; height: empty2.implicitHeight; color: Theme.subtle
                EmptyState {
                    id: empty2
                    symbol: "person"; title: "No payees yet"
                    BlackButton { text: "Add a payee" }
                }
            }
        }
    }
}
