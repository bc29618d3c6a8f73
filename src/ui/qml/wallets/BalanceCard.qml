import QtQuick
import Brisel

// The money card at the top of the Wallets page: the caption, refresh and history, the amount of
// every wallet (`walletID` "") or of one, what is held outside the balances, how far the amount can
// be trusted, the owner's extra content, and the round actions. Every button but refresh asks the
// owner through `asked` with the sheet's word (history, receive, send, swap, bridge, quote).
CardSurface {
    id: card
    // The app, whose wallets' totals the card shows.
    property AppRoot app: null
    property string walletID: ""
    property string label
    default property alias sub: subHolder.data
    readonly property alias cardState: cardState
    signal asked(string word)

    implicitHeight: column.implicitHeight + 40

    BalanceCardState {
        id: cardState
        wallets: card.app ? card.app.wallets : null
        walletID: card.walletID
    }

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        Item {
            width: parent.width
            height: 30
            Text {
                objectName: "balanceLabel"
                anchors.verticalCenter: parent.verticalCenter
                // A long wallet name is cut short of the buttons.
                width: Math.min(implicitWidth, parent.width - cardTools.width - 8)
                text: card.label
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Row {
                id: cardTools
                anchors.right: parent.right
                PressStyle {
                    id: refreshButton
                    objectName: "refreshBalances"
                    width: 30
                    height: 30
                    enabled: !cardState.refreshing
                    Accessible.name: "Refresh balances"
                    onClicked: cardState.refresh()
                    contentItem: Item {
                        LoopGate { id: refreshGate }
                        Icon {
                            id: spinner
                            objectName: "refreshIcon"
                            anchors.centerIn: parent
                            name: "arrow.clockwise"
                            size: 13
                            color: Theme.muted
                            RotationAnimation on rotation {
                                running: cardState.refreshing && refreshGate.live
                                from: 0
                                to: 360
                                duration: 1000
                                loops: Animation.Infinite
                                onRunningChanged: if (!running) settle.start()
                            }
                            NumberAnimation { id: settle; target: spinner; property: "rotation"; to: 0; duration: Motion.duration(0.35) }
                        }
                    }
                    Tip { visible: refreshButton.hovered; text: "Refresh balances" }
                }
                PressStyle {
                    id: historyButton
                    objectName: "historyButton"
                    width: 30
                    height: 30
                    Accessible.name: "Transaction history"
                    onClicked: card.asked("history")
                    contentItem: Item {
                        Icon { anchors.centerIn: parent; name: "clock.arrow.circlepath"; size: 14; color: Theme.muted }
                    }
                    Tip { visible: historyButton.hovered; text: "Transaction history" }
                }
            }
        }
        Text {
            objectName: "balanceAmount"
            topPadding: 2
            text: cardState.amountText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(36)
            font.weight: Font.DemiBold
            font.letterSpacing: -0.8
            color: cardState.amountKnown ? Theme.text : Theme.hint
            Behavior on text {
                SequentialAnimation {
                    NumberAnimation { target: parent; property: "opacity"; to: 0.4; duration: Motion.duration(0.12) }
                    PropertyAction {}
                    NumberAnimation { target: parent; property: "opacity"; to: 1; duration: Motion.duration(0.38); easing.type: Motion.easing(1.0) }
                }
            }
        }
        Text {
            objectName: "balanceExtras"
            visible: cardState.extrasLine.length > 0
            width: parent.width
            topPadding: 3
            text: cardState.extrasLine
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "balanceStatus"
            width: parent.width
            topPadding: 3
            text: cardState.status
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: cardState.statusRed ? Theme.red : Theme.muted
            // Whole, however many lines: cut, a sentence naming refused settings loses what to do.
            wrapMode: Text.Wrap
        }
        Item {
            id: subHolder
            width: parent.width
            implicitHeight: childrenRect.height > 0 ? childrenRect.height + 3 : 0
            height: implicitHeight
        }
        Item { width: 1; height: 22 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 18
            Repeater {
                model: cardState.actions
                delegate: RoundAction {
                    required property var modelData
                    objectName: "action-" + modelData.word
                    text: modelData.title
                    symbol: modelData.symbol
                    onClicked: card.asked(modelData.word)
                }
            }
        }
    }
}
