import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Brisel

// The wallet picker's menu: all wallets, the wallets on this computer, and the add row. It draws the
// wallets and the selection it is given and reports choices through the picker's state.
Item {
    id: menu
    // The list model of wallets (walletID, name, shortAddress) and how many there are.
    property var walletList: null
    property int walletCount: 0
    // The total, a number or null while it can't be trusted; each wallet's total by its id.
    property var total: null
    property var totals: ({})
    property string selected: "all"
    property WalletPickerModel picker: null
    // Fixed width; 0 fills the width it is given.
    property real fixedWidth: 350
    // Whether the total can be trusted; without it every row shows the dash.
    property bool trusted: total !== null && total !== undefined

    // The menu's texts ("2 wallets", "$12.50", "$—").
    WalletPickerModel { id: texts }

    implicitWidth: fixedWidth > 0 ? fixedWidth : column.implicitWidth + 16
    implicitHeight: column.implicitHeight + 16

    Rectangle { anchors.fill: parent; color: menu.fixedWidth > 0 ? Theme.bg : "transparent"; radius: 12 }

    Column {
        id: column
        x: 8
        y: 8
        width: menu.width - 16
        spacing: 0

        WalletMenuRow {
            objectName: "allRow"
            width: parent.width
            symbol: "wallet.bifold"
            title: "All wallets"
            sub: texts.countText(menu.walletCount)
            value: texts.valueText(menu.trusted ? menu.total : null)
            known: menu.trusted
            chosen: menu.selected === "all"
            onClicked: if (menu.picker) menu.picker.choose("all")
        }
        Item {
            width: parent.width
            height: 13
            Hairline { anchors.verticalCenter: parent.verticalCenter; width: parent.width }
        }
        Column {
            leftPadding: 10
            rightPadding: 10
            topPadding: 4
            bottomPadding: 6
            spacing: 1
            Text { text: "On this computer"; font.pointSize: Theme.pt(12.5); font.weight: Font.DemiBold; color: Theme.text }
            Text { text: "Keys never leave it"; font.pointSize: Theme.pt(11.5); color: Theme.hint }
        }
        Repeater {
            model: menu.walletList
            delegate: WalletMenuRow {
                id: walletRow
                required property string walletID
                required property string name
                required property string shortAddress
                objectName: "walletRow"
                width: column.width
                symbol: "key.horizontal"
                title: name
                sub: shortAddress
                mono: true
                chains: texts.rowLogos
                value: texts.valueText(menu.trusted && menu.totals[walletID] !== undefined ? menu.totals[walletID] : null)
                known: menu.trusted
                chosen: menu.selected === walletID
                onClicked: if (menu.picker) menu.picker.choose(walletID)
                ContextMenuArea { menu: rowMenu }
                PopupMenu {
                    id: rowMenu
                    objectName: "walletRowMenu"
                    PopupMenuItem {
                        text: "Open"
                        symbol: "wallet.bifold"
                        onTriggered: if (menu.picker) menu.picker.choose(walletRow.walletID)
                    }
                    PopupMenuItem {
                        text: "Remove from this computer"
                        symbol: "trash"
                        destructive: true
                        onTriggered: if (menu.picker) menu.picker.remove(walletRow.walletID)
                    }
                }
            }
        }
        AddRow {}
    }

    component AddRow: AbstractButton {
        id: add
        objectName: "addRow"
        width: column.width
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        FocusRing {}
        implicitHeight: 42
        onClicked: if (menu.picker) menu.picker.add()
        background: Rectangle { radius: 9; color: add.down ? Theme.hover : add.hovered ? Theme.subtle : "transparent" }
        contentItem: Item {
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Item {
                    width: 30
                    height: 30
                    Shape {
                        id: dash
                        anchors.fill: parent
                        readonly property real r: 8.5
                        readonly property real i: 0.5
                        ShapePath {
                            strokeColor: Theme.border
                            strokeWidth: 1
                            strokeStyle: ShapePath.DashLine
                            dashPattern: [3, 2]
                            fillColor: "transparent"
                            capStyle: ShapePath.FlatCap
                            joinStyle: ShapePath.MiterJoin
                            startX: dash.r; startY: dash.i
                            PathLine { x: dash.width - dash.r; y: dash.i }
                            PathArc { x: dash.width - dash.i; y: dash.r; radiusX: dash.r - dash.i; radiusY: dash.r - dash.i }
                            PathLine { x: dash.width - dash.i; y: dash.height - dash.r }
                            PathArc { x: dash.width - dash.r; y: dash.height - dash.i; radiusX: dash.r - dash.i; radiusY: dash.r - dash.i }
                            PathLine { x: dash.r; y: dash.height - dash.i }
                            PathArc { x: dash.i; y: dash.height - dash.r; radiusX: dash.r - dash.i; radiusY: dash.r - dash.i }
                            PathLine { x: dash.i; y: dash.r }
                            PathArc { x: dash.r; y: dash.i; radiusX: dash.r - dash.i; radiusY: dash.r - dash.i }
                        }
                    }
                    Icon { anchors.centerIn: parent; name: "plus"; size: 14; color: Theme.muted }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Create or import a wallet"
                    font.pointSize: Theme.pt(13.5)
                    color: Theme.muted
                }
            }
        }
    }
}
