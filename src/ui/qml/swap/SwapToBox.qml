import QtQuick
import Brisel

// The "To" box of the swap sheet: the expected output (a spinner while quoting) and the token
// received, the destination, and under it the Bitcoin address field or the Hyperliquid note.
Column {
    id: box
    property SwapSheetState state: null
    spacing: 12

    FormField {
        width: parent.width
        label: "To"
        Column {
            width: parent.width
            spacing: 8
            Row {
                width: parent.width
                spacing: 8
                FieldBox {
                    objectName: "outBox"
                    width: parent.width - 8 - toToken.width
                    Spinner { visible: box.state.quoting; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "outText"
                        visible: !box.state.quoting
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: box.state.outText
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(14)
                        color: Theme.text
                        elide: Text.ElideRight
                    }
                }
                MenuField {
                    id: toToken
                    objectName: "toTokenMenu"
                    width: Math.min(120, parent.width / 3)
                    current: box.state.toSym
                    currentLogo: box.state.toSym
                    options: box.state.toSymbols
                    onPicked: (index) => box.state.toSym = box.state.toSymbols[index]
                }
            }
            MenuField {
                objectName: "toPlaceMenu"
                width: parent.width
                current: box.state.toTitle
                currentLogo: box.state.toLogo
                options: box.state.placeOptions.map(o => o.title)
                onPicked: (index) => box.state.toIndex = index
            }
        }
    }

    FormField {
        visible: box.state.toBitcoin
        width: parent.width
        label: "Your Bitcoin address"
        Column {
            width: parent.width
            spacing: 6
            BoxedTextField {
                objectName: "btcField"
                width: parent.width
                placeholder: "bc1…"
                mono: true
                text: box.state.btcAddress
                input.onTextEdited: box.state.btcAddress = input.text
            }
            Row {
                objectName: "btcWarning"
                visible: box.state.bitcoinWarning
                spacing: 6
                Icon { name: "exclamationmark.circle"; size: 12; color: Theme.red; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "That doesn’t look like a Bitcoin address"
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.red
                }
            }
        }
    }

    NoteBox {
        objectName: "hyperliquidNote"
        visible: box.state.toHyperliquid
        width: parent.width
        symbol: "info.circle"
        text: "Lands as USDC in your Hyperliquid perps balance (your wallet’s EVM address)."
        tint: Theme.muted
    }
}
