import QtQuick
import Brisel

// The trade kit's controls in their states: each small button kind resting, under the pointer,
// pressed and disabled; the block button; chips off, under the pointer and on; a row button; the
// wide picker with a selection and with none; fields empty and filled; the sheet close.
Rectangle {
    color: Theme.bg
    Column {
        x: 28
        y: 24
        spacing: 18

        Repeater {
            model: [["plain", "Retry"], ["tint", "Deposit"], ["primary", "Create a wallet"], ["brand", "Add funds"]]
            delegate: Row {
                required property var modelData
                spacing: 10
                Text { width: 70; text: modelData[0]; color: Theme.hint; font.pointSize: Theme.pt(11); anchors.verticalCenter: parent.verticalCenter }
                TradeSmallButton { kind: modelData[0]; tint: Theme.green; text: modelData[1] }
                TradeSmallButton { kind: modelData[0]; tint: Theme.green; text: "Hovered"; hovering: true }
                TradeSmallButton { kind: modelData[0]; tint: Theme.green; text: "Pressed"; down: true }
                TradeSmallButton { kind: modelData[0]; tint: Theme.green; text: "Disabled"; enabled: false }
            }
        }
        Row {
            spacing: 10
            TradeBlockButton { width: 180; color: Theme.green; text: "Buy / Long" }
            TradeBlockButton { width: 180; color: Theme.red; text: "Pressed"; down: true }
            TradeBlockButton { width: 180; color: Theme.green; text: "Enter an amount"; enabled: false }
        }
        Row {
            spacing: 8
            TradeChip { text: "1H" }
            TradeChip { text: "Hovered"; hovering: true }
            TradeChip { text: "Pressed"; down: true }
            TradeChip { text: "4H"; on: true }
            TradeChip { text: "On, hovered"; on: true; hovering: true }
        }
        Row {
            spacing: 30
            TradeRowButton {
                width: 200
                contentItem: Text { text: "Row, resting"; font.pointSize: Theme.pt(13); color: Theme.text; topPadding: 8; bottomPadding: 8 }
            }
            TradeRowButton {
                width: 200
                hovering: true
                contentItem: Text { text: "Row, hovered"; font.pointSize: Theme.pt(13); color: Theme.text; topPadding: 8; bottomPadding: 8 }
            }
            TradeRowButton {
                width: 200
                down: true
                contentItem: Text { text: "Row, pressed"; font.pointSize: Theme.pt(13); color: Theme.text; topPadding: 8; bottomPadding: 8 }
            }
        }
        Row {
            spacing: 16
            TradeWideSegmented { width: 300; options: ["Market", "Limit"]; selection: "Limit" }
            TradeWideSegmented { width: 300; options: ["Long", "Short", "Close"]; selection: "None" }
        }
        Row {
            spacing: 16
            TradeField { width: 200; placeholderText: "Amount" }
            TradeField { width: 200; text: "1,250.00"; mono: true }
            TradeField { width: 120; fieldHeight: 30; text: "0.5" }
            TradeSheetClose { anchors.verticalCenter: parent.verticalCenter }
            TradeSheetClose { down: true; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
