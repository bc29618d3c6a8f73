import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The payments kit's form pieces and sheet frame: section titles, a field over its input box, menu
// fields (a choice and a selection that is no option), a box of lines, the logos (the app's mark,
// logo-table names, the symbol tiles in any case and the gradient discs), and the sheet frame with a
// title too long for two lines and a foot.
Rectangle {
    color: "#D9D6D0"
    Row {
        x: 24
        y: 24
        spacing: 24
        Rectangle {
            width: 440
            height: form.implicitHeight + 40
            color: Theme.bg
            radius: 14
            Column {
                id: form
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 14
                PaySectionTitle { title: "Upcoming" }
                PaySectionTitle { title: "Payees"; PayPillButton { kind: "outline"; text: "Add" } }
                PayField {
                    label: "Amount"
                    PayInputBox { TextField { Layout.fillWidth: true; background: null; padding: 0; placeholderText: "0"; font.pixelSize: 14 } }
                }
                PayField {
                    label: "Token"
                    PayMenuField { options: [["USDC", "USDC"], ["USDT", "USDT"], ["ETH", "ETH"]]; selection: "USDT" }
                }
                PayField {
                    label: "Repeat (a selection that is no option: only the chevron)"
                    PayMenuField { options: [["once", "Once"], ["weekly", "Weekly"]]; selection: "yearly" }
                }
                PayLines { lines: [["Amount", "1,200.50 USDC"], ["Network", "Base"], ["Note", "A longer note that wraps onto a second line at the trailing edge"]] }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: ["brisel", "BRISEL", "openai", "Notion", "Landlord", "MY VAULT", "Mom", "my trading", "My Main", "abc", "a", "A", "", "Ana Lopez"]
                        delegate: Column {
                            required property string modelData
                            spacing: 2
                            PayLogo { name: modelData; size: 32; anchors.horizontalCenter: parent.horizontalCenter }
                            Text { text: modelData === "" ? "(empty)" : modelData; font.pointSize: Theme.pt(9); color: Theme.hint; anchors.horizontalCenter: parent.horizontalCenter }
                        }
                    }
                }
            }
        }
        PaySheet {
            width: 440
            title: "A payment title long enough to need more than the two lines the frame gives it, so it ends with an ellipsis"
            PayField {
                label: "Payee"
                PayInputBox { Text { text: "Landlord"; font.pixelSize: 14; color: Theme.text } }
            }
            PayLines { lines: [["Next", "Jul 1"], ["Repeats", "Monthly"]] }
            foot: [
                PayWideButton { kind: "plain"; text: "Cancel"; Layout.fillWidth: true },
                PayWideButton { kind: "black"; text: "Save"; Layout.fillWidth: true }
            ]
        }
    }
}
