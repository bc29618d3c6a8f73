import QtQuick
import Brisel

// The transfer tab's saved payees as chips in one wrapping flow (the payments kit's, 6 apart both
// ways), each a logo and a name, on for the payee the recipient names. However many payees there
// are, only the lines near the page's visible part are made, and they are reused as it scrolls.
// `chips` is the form's chips (a name and an on each); a click raises `chosen` with the chip's name.
WindowedList {
    id: flow
    property var chips: null
    signal chosen(string name)

    spacing: 6
    model: lines.rows
    delegate: Row {
        id: line
        // The line's chips, each {name, on}: a line reused for another keeps the chips it can.
        required property var chips
        objectName: "payeeChipLine"
        height: 28
        spacing: 6
        Repeater {
            model: line.chips.length
            delegate: PayChip {
                id: chip
                required property int index
                readonly property var values: line.chips[index] || ({})
                objectName: "payeeChip"
                text: values.name || ""
                on: values.on === true
                onClicked: flow.chosen(text)
                PayLogo { name: chip.text; size: 16; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    PayChipRows {
        id: lines
        chips: flow.chips
        width: flow.width
        spacing: 6
        // A chip's ends (11 each) and its 16-point logo, then 6 before its name.
        extra: 11 + 16 + 11
        gap: 6
        label: Text {
            visible: false
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            font.weight: Font.Normal
        }
        onLabel: Text {
            visible: false
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            font.weight: Font.Medium
        }
    }
}
