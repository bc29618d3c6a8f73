import QtQuick
import Brisel

// The gas tab: each network's own coin held by one wallet (`walletID`, "" for every wallet), main
// or test networks by its switch, amber where the coin is empty. The rows cannot be tapped.
Column {
    id: gas
    // The app, whose wallets' gas this lists.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias gasState: gasState

    spacing: 8

    GasListState {
        id: gasState
        wallets: gas.app ? gas.app.wallets : null
        walletID: gas.walletID
    }

    Item {
        width: gas.width
        height: Math.max(title.implicitHeight, switcher.implicitHeight)
        Row {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Icon { name: "fuelpump"; size: 14; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: qsTr("Gas by network")
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Segmented {
            id: switcher
            objectName: "gasSwitch"
            width: implicitWidth  // never narrower than its two options, so it never scrolls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            options: [[false, "Mainnets"], [true, "Testnets"]]
            selection: gasState.testnets
            onSelectionChanged: gasState.testnets = selection
        }
    }
    Column {
        width: gas.width
        Repeater {
            id: rows
            model: gasState.rows
            delegate: Column {
                id: entry
                required property int index
                required property string name
                required property string logo
                required property string balance
                required property bool empty
                required property string value
                objectName: "gasRow"
                width: gas.width
                Item {
                    width: parent.width
                    height: 32 + 22
                    LogoMark { id: mark; name: entry.logo; size: 32; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.left: mark.right
                        anchors.leftMargin: 12
                        anchors.right: valueText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: entry.name; textFormat: Text.PlainText; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text }
                        Text {
                            objectName: "gasBalance"
                            width: parent.width
                            text: entry.balance
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: entry.empty ? Theme.amber : Theme.muted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Text {
                        id: valueText
                        objectName: "gasValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.value
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(13)
                        color: Theme.muted
                    }
                }
                Hairline { visible: entry.index < rows.count - 1 }
            }
        }
    }
    Text {
        width: gas.width
        topPadding: 6
        text: qsTr("To refill, send the network's coin to your address from Add funds.")
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
        wrapMode: Text.Wrap
    }
}
