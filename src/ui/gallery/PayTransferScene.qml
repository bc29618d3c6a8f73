import QtQuick
import Brisel

// The transfer tab's hints and problem lines, wide or compact (`compact`): an empty form; a saved
// payee picked by its chip; a new EVM address with a token it cannot take; an ENS name with a
// comma for decimals; text that is no recipient; a Solana address with ETH.
Rectangle {
    id: scene
    property AppRoot app: null
    property bool compact: false
    readonly property real cell: compact ? 320 : 520
    color: Theme.bg

    component Case: Column {
        id: c
        property string caption
        property string to
        property string amount
        property string token: "USDC"
        width: scene.cell
        spacing: 8
        Text { text: c.caption; font.pointSize: Theme.pt(11); color: Theme.hint }
        PayTransfer {
            id: t
            app: scene.app
            compact: scene.compact
            Binding { target: t.form; property: "to"; value: c.to }
            Binding { target: t.form; property: "amount"; value: c.amount }
            Binding { target: t.form; property: "token"; value: c.token }
        }
    }

    Grid {
        x: 28
        y: 24
        columns: scene.compact ? 2 : 3
        columnSpacing: 40
        rowSpacing: 28
        Case { caption: "Empty" }
        Case { caption: "A payee's chip"; to: "Landlord"; amount: "1,200.50" }
        Case { caption: "New EVM address, SOL"; to: "0x8ba1f109551bD432803012645Ac136ddd64DBA72"; token: "SOL" }
        Case { caption: "ENS name, a comma for decimals"; to: "Vitalik.ETH"; amount: "1,5" }
        Case { caption: "No recipient"; to: "my friend"; amount: "25" }
        Case { caption: "Solana address, ETH"; to: "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v"; amount: "5"; token: "ETH" }
    }
}
