import QtQuick
import QtQuick.Layouts
import Brisel

// The sheet frame: short without a foot; short with Back and a foot; a body that scrolls under its
// foot's rule; a title long enough to wrap, with a subtitle cut to one line.
Rectangle {
    color: "#D9D6D0"
    Row {
        x: 24
        y: 24
        spacing: 24
        SheetChrome {
            width: 420
            title: "Receive"
            subtitle: "Main wallet"
            Text { text: "A short body without a foot."; font.pointSize: Theme.pt(13.5); color: Theme.text }
        }
        SheetChrome {
            width: 420
            title: "Send"
            hasBack: true
            FormField {
                width: parent.width
                label: "To"
                BoxedTextField { placeholder: "Address or name" }
            }
            foot: [
                WideButton { text: "Cancel"; kind: "plain"; Layout.fillWidth: true },
                WideButton { text: "Review"; Layout.fillWidth: true }
            ]
        }
        SheetChrome {
            width: 420
            title: "Networks"
            Repeater {
                model: 16
                delegate: SelectRow {
                    required property int index
                    text: "Network " + (index + 1)
                    subtitle: "0x52908400098527886E0F7030069857D2E4169EE7"
                    mono: true
                    on: index === 1
                }
            }
            foot: [WideButton { text: "Done"; kind: "accent"; Layout.fillWidth: true }]
        }
        SheetChrome {
            width: 420
            title: "Move money between your own wallets on the same network"
            subtitle: "From Main to Savings, on Ethereum, with the fee paid by the sending wallet"
            hasBack: true
            NoteBox { width: parent.width; symbol: "exclamationmark.triangle.fill"; tint: Theme.amber; text: "Keys are made on this computer." }
        }
    }
}
