import QtQuick
import Brisel

// The amount stage of "Add funds": how much of the picked holding to move, the share chips, what
// arrives where with the fee, arrival time and route, and the notes about gas, balance and errors.
Column {
    id: stage
    property FundSheetState fund: null
    spacing: 14

    FormField {
        width: parent.width
        label: stage.fund ? stage.fund.amountLabel : ""
        trailing: stage.fund ? stage.fund.availableText : ""
        Column {
            width: parent.width
            spacing: 6
            AmountTextField {
                objectName: "fundAmountField"
                text: stage.fund ? stage.fund.amount : ""
                onEdited: (text) => { if (stage.fund) stage.fund.amount = text }
            }
            WrapRow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: stage.fund ? stage.fund.chips : []
                    delegate: SelectChip {
                        required property var modelData
                        required property int index
                        objectName: "fundChip" + modelData.label
                        text: modelData.label
                        on: modelData.selected
                        onClicked: stage.fund.chip(index)
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "youGetBox"
        width: parent.width
        height: youGetRow.implicitHeight + 24
        radius: 14
        color: Theme.subtle
        Row {
            id: youGetRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12
            Rectangle {
                width: 30
                height: 30
                radius: 15
                color: Theme.hover
                anchors.verticalCenter: parent.verticalCenter
                Icon { anchors.centerIn: parent; name: "arrow.down"; size: 12; color: Theme.muted }
            }
            Column {
                width: parent.width - 30 - 30 - 2 * parent.spacing
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                Text { text: "You get"; font.pointSize: Theme.pt(12); color: Theme.muted }
                Row {
                    spacing: 6
                    Spinner {
                        objectName: "fundQuoting"
                        visible: stage.fund && stage.fund.quoting
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "fundYouGet"
                        text: stage.fund ? stage.fund.youGet : ""
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(18)
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                }
                Text {
                    text: "on " + (stage.fund ? stage.fund.placeName : "")
                    font.pointSize: Theme.pt(12)
                    color: Theme.muted
                }
            }
            LogoMark {
                name: stage.fund ? stage.fund.placeLogo : ""
                size: 30
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    DetailLines {
        objectName: "fundDetails"
        visible: lines.length > 0
        width: parent.width
        lines: stage.fund ? stage.fund.details.map(d => [d.key, d.value]) : []
    }
    Row {
        objectName: "fundSaved"
        visible: stage.fund && stage.fund.savedText.length > 0
        width: parent.width
        spacing: 6
        Icon { id: leaf; name: "leaf.fill"; size: 12; color: Theme.green }
        Text {
            width: parent.width - leaf.width - parent.spacing
            text: stage.fund ? stage.fund.savedText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.green
        }
    }
    Row {
        objectName: "fundGasNote"
        visible: stage.fund && stage.fund.gasNote.length > 0
        width: parent.width
        spacing: 6
        Icon { id: info; name: "info.circle"; size: 12; color: Theme.muted }
        Text {
            width: parent.width - info.width - parent.spacing
            text: stage.fund ? stage.fund.gasNote : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }
    Text {
        objectName: "fundBalanceNote"
        visible: text.length > 0
        width: parent.width
        text: stage.fund ? stage.fund.balanceNote : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
    Text {
        objectName: "fundError"
        visible: text.length > 0
        width: parent.width
        text: stage.fund ? stage.fund.error : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
}
