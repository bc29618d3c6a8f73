import QtQuick
import Brisel

// The "From" box of the swap sheet: the amount and the paid token, then the network paid from.
FormField {
    id: box
    property SwapSheetState state: null
    label: "From"
    trailing: state ? state.fromTrailing : ""

    Column {
        width: parent.width
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            AmountTextField {
                objectName: "amountField"
                width: parent.width - 8 - fromToken.width
                text: box.state.amount
                onEdited: (text) => box.state.amount = text
            }
            MenuField {
                id: fromToken
                objectName: "fromTokenMenu"
                width: Math.min(120, parent.width / 3)
                current: box.state.fromSym
                currentLogo: box.state.fromSym
                options: box.state.fromSymbols
                onPicked: (index) => box.state.fromSym = box.state.fromSymbols[index]
            }
        }
        MenuField {
            objectName: "fromChainMenu"
            width: parent.width
            current: box.state.fromChainTitle
            currentLogo: box.state.fromChainLogo
            options: box.state.chainOptions.map(o => o.title)
            onPicked: (index) => box.state.fromChainIndex = index
        }
    }
}
