import QtQuick
import Brisel

// The address view in its three looks: an address short, the same address after a tap (whole,
// wrapped to its width), and a text that is no address, shown plainly in the font it was given.
Rectangle {
    color: Theme.bg
    Column {
        x: 24
        y: 24
        width: 300
        spacing: 18
        Repeater {
            model: [
                { caption: "Short", value: "0x9858EfFD232B4033E47d90003D41EC34EcaEda94", full: false },
                { caption: "Full", value: "0x9858EfFD232B4033E47d90003D41EC34EcaEda94", full: true },
                { caption: "Solana, full", value: "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV", full: true },
                { caption: "Plain", value: "Savings wallet on Base", full: false }
            ]
            delegate: Row {
                required property var modelData
                spacing: 16
                Text {
                    width: 90
                    text: modelData.caption
                    font.pointSize: Theme.pt(12)
                    color: Theme.muted
                }
                AddressText {
                    width: 194
                    value: modelData.value
                    full: modelData.full
                    font.family: Theme.serifRegular
                    font.pointSize: Theme.pt(14)
                }
            }
        }
    }
}
