import QtQuick
import Brisel

// The ticket's submission block: one face for the account as it stands ("wallet": create one;
// "checking" the balance, or "unreachable" with Retry; "deposit" with its note; "done": the placed
// order's result; "ready": the submit button and the balance line), then the review's error line.
// It takes the terminal's values and hands each button back as an intent.
Column {
    id: block
    property string face: "ready"
    property string title: ""
    property string side: "long"
    property bool placing: false
    property bool canSubmit: false
    property string depositNote: ""
    property string balanceLine: ""
    property string unreachableText: "Couldn't reach Hyperliquid"
    property bool accountLoaded: false
    property string orderError: ""
    // {id, title, note}
    property var done: ({})
    property bool reduceMotion: false
    signal createWalletAsked()
    signal retryAsked()
    signal depositAsked()
    signal submitAsked()
    signal finished(string id)

    spacing: 8

    component Label: Item {
        id: label
        property bool spinning: false
        property color spinnerColor: "white"
        property string text: ""
        property color textColor: "white"
        implicitWidth: labelRow.implicitWidth
        implicitHeight: labelRow.implicitHeight
        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 6
            Spinner {
                objectName: "submitSpinner"
                visible: label.spinning
                anchors.verticalCenter: parent.verticalCenter
                color: label.spinnerColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: label.text
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(14)
                font.weight: Font.Medium
                color: label.textColor
            }
        }
    }

    TradeBlockButton {
        objectName: "createWalletButton"
        visible: block.face === "wallet"
        width: block.width
        color: Theme.text
        text: "Create a wallet to trade"
        onClicked: block.createWalletAsked()
    }
    TradeBlockButton {
        id: checking
        objectName: "checkingButton"
        visible: block.face === "checking" || block.face === "unreachable"
        width: block.width
        enabled: false
        color: Theme.text
        text: block.face === "unreachable" ? block.unreachableText : "Checking your balance"
        contentItem: Label {
            spinning: block.face === "checking"
            spinnerColor: checking.labelColor
            text: checking.text
            textColor: checking.labelColor
        }
    }
    TradeSmallButton {
        objectName: "retryAccount"
        visible: block.face === "unreachable"
        kind: "plain"
        buttonHeight: 28
        text: "Retry"
        onClicked: block.retryAsked()
    }
    TradeBlockButton {
        objectName: "depositButton"
        visible: block.face === "deposit"
        width: block.width
        color: Theme.text
        text: "Deposit USDC to trade"
        onClicked: block.depositAsked()
    }
    Text {
        objectName: "depositNote"
        visible: block.face === "deposit"
        width: block.width
        text: block.depositNote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    Loader {
        objectName: "formResult"
        width: block.width
        visible: active
        active: block.face === "done" && block.done.id !== undefined
        sourceComponent: PerpDoneView {
            done: block.done
            reduceMotion: block.reduceMotion
            onFinish: (id) => block.finished(id)
            // It comes in growing from 97 % about its centre as it fades in.
            NumberAnimation on opacity { from: 0; to: 1; duration: Motion.duration(0.3) }
            NumberAnimation on scale { from: 0.97; to: 1; duration: Motion.duration(0.3); easing.type: Motion.easing(1.0) }
        }
    }
    TradeBlockButton {
        id: submit
        objectName: "submitButton"
        visible: block.face === "ready"
        width: block.width
        color: block.side === "long" ? Theme.green : Theme.red
        enabled: block.canSubmit
        text: block.title
        contentItem: Label {
            spinning: block.placing
            spinnerColor: "white"
            text: submit.text
            textColor: submit.labelColor
        }
        onClicked: block.submitAsked()
    }
    Item {
        objectName: "balanceLine"
        visible: block.face === "ready"
        width: block.width
        implicitHeight: Math.max(balanceText.implicitHeight, depositLink.implicitHeight)
        Text {
            id: balanceText
            objectName: "balanceText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (depositLink.visible ? depositLink.width + 8 : 0)
            elide: Text.ElideRight
            text: block.balanceLine
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Text {
            id: depositLink
            objectName: "depositLink"
            visible: block.accountLoaded
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Deposit"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.text
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: block.depositAsked()
            ClickArea {
                anchors.fill: parent
                onActivated: block.depositAsked()
            }
        }
    }
    Text {
        objectName: "orderError"
        visible: opacity > 0
        opacity: block.orderError.length > 0 ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2) } }
        width: block.width
        text: block.orderError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
}
