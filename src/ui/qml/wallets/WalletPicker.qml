import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The toolbar capsule that names the wallet the page shows (or "All wallets") and opens the wallet
// menu below it. The selection, the removal and the add belong to the page: `chosen`, `removeAsked`
// (0.35 s after the menu closed) and `addAsked` tell it. It draws the wallets it is given: the list
// model of wallets, the total (a number, or null while it can't be trusted) and each wallet's total.
PressStyle {
    id: picker
    property var walletList: null
    property int walletCount: 0
    property var total: null
    property var totals: ({})
    property string selected: "all"
    readonly property alias open: state.open
    readonly property alias menu: popup
    // The wallet the selection names, when it is one in the list.
    readonly property string currentName: {
        const list = walletList
        if (!list || selected === "all") return ""
        for (let i = 0; i < list.count; ++i)
            if (list.get(i).walletID === selected) return list.get(i).name
        return ""
    }
    signal chosen(string id)
    signal removeAsked(string walletID)
    signal addAsked(string custody)

    WalletPickerModel {
        id: state
        onChosen: (id) => picker.chosen(id)
        onRemoveAsked: (walletID) => picker.removeAsked(walletID)
        onAddAsked: (custody) => picker.addAsked(custody)
    }
    // The state, for tests.
    readonly property WalletPickerModel pickerState: state

    onClicked: state.toggle()
    Accessible.name: "Wallet: " + (currentName.length > 0 ? currentName : "All wallets")

    contentItem: Row {
        leftPadding: 5
        rightPadding: 13
        topPadding: 5
        bottomPadding: 5
        spacing: 8
        WalletSymbolTile {
            anchors.verticalCenter: parent.verticalCenter
            symbol: picker.currentName.length > 0 ? "key.horizontal" : "wallet.bifold"
            size: 26
        }
        Text {
            objectName: "pickerLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 220)
            text: picker.currentName.length > 0 ? picker.currentName : "All wallets"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: Theme.pt(14.5)
            font.weight: Font.Medium
            color: Theme.text
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 13
            font.weight: Font.DemiBold
            color: Theme.muted
            rotation: state.open ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(0.85) } }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: picker.hovered || state.open ? Theme.hover : Theme.subtle
        border.width: 1
        border.color: Theme.border
        Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
    }

    Popup {
        id: popup
        objectName: "walletMenu"
        focus: true
        y: picker.height + 6
        x: picker.width - width
        padding: 0
        visible: state.open
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: state.open = false
        background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }
        contentItem: WalletMenu {
            walletList: picker.walletList
            walletCount: picker.walletCount
            total: picker.total
            totals: picker.totals
            selected: picker.selected
            picker: state
            fixedWidth: 350
        }
    }
}
