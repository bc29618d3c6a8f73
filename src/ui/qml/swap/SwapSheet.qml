import QtQuick
import QtQuick.Layouts
import Brisel

// The swap sheet: swap on one network, bridge to another, to Bitcoin or to a Hyperliquid balance, or
// try a quote without funds. VESK Intents and Relay are asked side by side and the better route
// shows under the "To" box. Its state fills itself from the Wallets page's request and quotes only
// while the sheet is on screen.
SheetChrome {
    id: sheet
    // `app` (the chrome's): the swap clients, wallets, toasts and app model the state uses.
    property WalletsPageModel pageState: null
    property ApprovalHost host: null
    readonly property alias state: swap
    signal reviewAsked(string route)

    objectName: "swapSheet"
    title: swap.title
    subtitle: swap.subtitle
    width: 460

    SwapSheetState {
        id: swap
        objectName: "swapState"
        clients: sheet.app ? sheet.app.swaps : null
        wallets: sheet.app ? sheet.app.wallets : null
        toasts: sheet.app ? sheet.app.toasts : null
        model: sheet.app ? sheet.app.model : null
        host: sheet.host
        active: sheet.visible
        onReviewAsked: (route) => sheet.reviewAsked(route)
    }
    Component.onCompleted: if (pageState) swap.startFrom(sheet.pageState)

    SwapFromBox { width: parent.width; state: swap }

    // The share chips, then the direction button at the far end.
    Item {
        visible: !swap.preview
        width: parent.width
        height: Math.max(chipRow.implicitHeight, 30)
        WrapRow {
            id: chipRow
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36
            spacing: 6
            Repeater {
                model: swap.chips
                delegate: SelectChip {
                    required property var modelData
                    objectName: "chip" + modelData.label
                    text: modelData.label
                    on: modelData.on
                    onClicked: swap.tapChip(modelData.label)
                }
            }
        }
        PressStyle {
            objectName: "flipButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            enabled: swap.flipEnabled
            opacity: enabled ? 1 : 0.4
            Accessible.name: "Swap direction"
            background: Rectangle { radius: 15; color: Theme.hover }
            contentItem: Item {
                Icon { anchors.centerIn: parent; name: "arrow.up.arrow.down"; size: 12; font.weight: Font.DemiBold; color: Theme.text }
            }
            onClicked: swap.flip()
        }
    }

    SwapToBox { width: parent.width; state: swap }

    VeskPrompt {
        visible: swap.needsVesk
        width: parent.width
        adding: swap.addingVesk
        onAdd: swap.addVesk()
    }

    SwapRoute { width: parent.width; state: swap }

    Text {
        objectName: "shortfallLine"
        visible: swap.shortfall.length > 0
        width: parent.width
        text: swap.shortfall
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "errorLine"
        visible: swap.error.length > 0
        width: parent.width
        text: swap.error
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }

    foot: [
        WideButton {
            objectName: "previewButton"
            visible: swap.preview
            Layout.fillWidth: true
            kind: "black"
            text: swap.hasFunds ? "Swap from your wallet" : "Add funds to swap"
            onClicked: swap.previewAction()
        },
        WideButton {
            objectName: "reviewButton"
            visible: !swap.preview
            Layout.fillWidth: true
            kind: "black"
            enabled: swap.canReview
            text: swap.reviewing ? "Getting a live quote" : "Review"
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - reviewLabel.implicitWidth - (swap.reviewing ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: swap.reviewing; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: reviewLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: swap.reviewing ? "Getting a live quote" : "Review"
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: swap.canReview ? "white" : Theme.disabledText
                }
            }
            onClicked: swap.review()
        }
    ]
}
