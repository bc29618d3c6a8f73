import QtQuick
import Brisel

// The payments sheets with each of their notes, once the store holds the scene's payees and
// payments (`ready`). "schedule": a new payment, an edited one, a saved name with another address,
// a linked payment whose address changed, no address, a token the address cannot take. "payee": a
// new payee, one with three linked payments, one with an ENS name, an address that is none.
Rectangle {
    id: scene
    property AppRoot app: null
    property string kind: "schedule"
    property bool ready: false
    readonly property string rent: "9A000000-0000-0000-0000-00000000000B"
    readonly property string landlord: "9A000000-0000-0000-0000-000000000001"
    readonly property string studio: "9A000000-0000-0000-0000-000000000003"
    color: Theme.subtle

    component ScheduleCase: Column {
        id: c
        property string caption
        property string paymentID
        property var set: ({})
        spacing: 8
        Text { text: c.caption; font.pointSize: Theme.pt(11); color: Theme.hint }
        Loader {
            active: scene.ready
            sourceComponent: PayScheduleSheet {
                app: scene.app
                paymentID: c.paymentID
                Component.onCompleted: { for (const key in c.set) form[key] = c.set[key] }
            }
        }
    }
    component PayeeCase: Column {
        id: p
        property string caption
        property string payeeID
        property var set: ({})
        spacing: 8
        Text { text: p.caption; font.pointSize: Theme.pt(11); color: Theme.hint }
        Loader {
            active: scene.ready
            sourceComponent: PayeeSheet {
                app: scene.app
                payeeID: p.payeeID
                Component.onCompleted: { for (const key in p.set) form[key] = p.set[key] }
            }
        }
    }

    Grid {
        visible: scene.kind === "schedule"
        x: 28
        y: 24
        columns: 3
        columnSpacing: 28
        rowSpacing: 28
        ScheduleCase { caption: "New" }
        ScheduleCase { caption: "Editing"; paymentID: scene.rent }
        ScheduleCase {
            caption: "A saved name, another address"
            set: ({ payee: "landlord", addr: "0x8ba1f109551bD432803012645Ac136ddd64DBA72", amount: "1,200.50" })
        }
        ScheduleCase {
            caption: "Linked, the address changed"
            paymentID: scene.rent
            set: ({ addr: "0x8ba1f109551bD432803012645Ac136ddd64DBA72" })
        }
        ScheduleCase { caption: "No address"; set: ({ payee: "Ana", addr: "my friend", amount: "1,20" }) }
        ScheduleCase {
            caption: "A token the address can't take"
            set: ({ payee: "Mom", addr: "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v", amount: "5", token: "ETH" })
        }
    }
    Grid {
        visible: scene.kind === "payee"
        x: 28
        y: 24
        columns: 3
        columnSpacing: 28
        rowSpacing: 28
        PayeeCase { caption: "New" }
        PayeeCase { caption: "Editing, with a linked payment"; payeeID: scene.landlord }
        PayeeCase { caption: "An ENS name"; payeeID: scene.studio }
        PayeeCase { caption: "No address"; set: ({ name: "Ana", addr: "0xabc" }) }
    }
}
