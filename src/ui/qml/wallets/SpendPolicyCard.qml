import QtQuick
import Brisel

// The wallet's spending policy: the daily limit, what is left of it today, the assistant's cap and
// its fixed rules, and the three preset caps (raising the cap asks for the wallet password). Both
// figures are read again each time the card appears.
Column {
    id: card
    // The app, whose policy this shows.
    property AppRoot app: null
    readonly property alias policy: policy
    spacing: 10

    SpendPolicyCardState {
        id: policy
        wallets: card.app ? card.app.wallets : null
        toasts: card.app ? card.app.toasts : null
    }
    Component.onCompleted: policy.reload()

    SectionLabel { width: card.width; text: policy.title }
    DetailLines {
        objectName: "policyLines"
        width: card.width
        lines: policy.lines.map((line) => [line.label, line.value])
    }
    Item {
        width: card.width
        height: chips.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: policy.capLabel
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        Row {
            id: chips
            anchors.right: parent.right
            spacing: 8
            Repeater {
                model: policy.chips
                delegate: SelectChip {
                    required property var modelData
                    required property int index
                    objectName: "capChip"
                    text: modelData.title
                    on: modelData.on
                    enabled: !policy.asking
                    onClicked: policy.choose(index)
                }
            }
        }
    }
    NoteBox { width: card.width; symbol: "checkmark.shield"; tint: Theme.muted; text: policy.note }
}
