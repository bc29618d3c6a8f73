import QtQuick
import QtQuick.Layouts
import Brisel

// "Add funds": one sheet for the app's funding goal, in four stages: where the money can come from,
// the amount of a picked holding with its priced route, the wallet's own address with the deposit watch,
// and any other chain through a VESK Intents deposit address. The root shows it while the goal is set,
// a fresh one per goal.
SheetChrome {
    id: sheet
    objectName: "fundSheet"
    property FundingViewModel funding: app ? app.funding : null
    readonly property alias state: fund
    readonly property alias anyState: any
    readonly property string stage: fund.stage

    width: 460
    title: stage === "receive" ? fund.receiveTitle : stage === "amount" ? fund.moveTitle
         : stage === "anyChain" ? any.title : fund.goalTitle
    subtitle: stage === "receive" ? (fund.arrived ? "Deposit received" : "Send crypto to this address")
            : stage === "source" ? fund.goalLine : stage === "amount" ? fund.moveSubtitle
            : stage === "anyChain" ? any.subtitle : ""
    footShown: stage === "amount" || stage === "anyChain"
    hasBack: stage === "amount" || stage === "anyChain" || (stage === "receive" && fund.receiveBack)
    onBack: { if (stage === "anyChain" && any.showing) any.back(); else fund.back() }
    onDismiss: fund.close()

    FundSheetState {
        id: fund
        objectName: "fundState"
        funding: sheet.funding
        active: sheet.visible
    }

    // Made when the any-chain stage first shows; its request outlives the sheet.
    AnyChainFundState {
        id: any
        objectName: "anyState"
        funding: sheet.stage === "anyChain" ? sheet.funding : null
        onNotice: (text) => { if (sheet.app) sheet.app.toasts.show(text) }
    }

    FundSources {
        objectName: "sourceStage"
        visible: sheet.stage === "source"
        width: parent.width
        sources: fund.sources
        label: fund.sourcesLabel
        hyperliquidNow: fund.hyperliquidNow
        unfinishedForm: fund.unfinishedForm
        unfinishedText: fund.unfinishedText
        onFinishUnfinished: fund.finishUnfinished()
        onPicked: (index) => fund.pick(index)
        onExchange: fund.showReceive()
        onAnyChain: fund.showAnyChain()
    }
    FundAmount {
        objectName: "amountStage"
        visible: sheet.stage === "amount"
        width: parent.width
        fund: sheet.state
    }
    AnyChainFund {
        objectName: "anyChainStage"
        visible: sheet.stage === "anyChain"
        width: parent.width
        any: any
        onCopy: (text, toast) => {
            Ui.copyText(text)
            if (sheet.app) sheet.app.toasts.show(toast)
        }
        onMail: (address) => Qt.openUrlExternally("mailto:?subject=" + encodeURIComponent("Deposit address")
                                                  + "&body=" + encodeURIComponent(address))
    }
    FundReceive {
        objectName: "receiveStage"
        visible: sheet.stage === "receive" && !fund.arrived
        width: parent.width
        families: fund.families
        family: fund.family
        address: fund.address
        addressLine: fund.addressLine
        walletLine: fund.walletLine
        live: fund.live
        familyLogo: fund.familyLogo
        chainLogos: fund.chainLogos
        waitingNetwork: fund.waitingNetwork
        waitingLine: fund.waitingLine
        tip: fund.tip
        steps: fund.steps
        onFamilyPicked: (family) => fund.family = family
        onCopy: {
            Ui.copyText(fund.address)
            fund.copied()
            if (sheet.app) sheet.app.toasts.show("Address copied")
        }
        onMail: Qt.openUrlExternally(fund.mailDraft())
        onAnyChain: fund.showAnyChain()
    }
    Loader {
        objectName: "arrivedStage"
        active: sheet.stage === "receive" && fund.arrived
        visible: active
        width: parent.width
        sourceComponent: DepositArrivedView {
            id: arrived
            width: parent ? parent.width : 0
            amount: fund.arrivalAmount
            amountText: fund.countText(arrived.shown)
            line: fund.arrivalLine
            primary: fund.primary
            onAction: fund.finish()
        }
    }

    foot: [
        WideButton {
            objectName: "fundReviewButton"
            Layout.fillWidth: true
            kind: "black"
            text: "Review"
            enabled: fund.canReview
            visible: sheet.stage === "amount"
            onClicked: fund.review()
        },
        WideButton {
            objectName: "anyStartOver"
            Layout.fillWidth: true
            visible: sheet.stage === "anyChain" && any.footer === "pending"
            kind: "plain"
            text: "Start over"
            onClicked: any.startOver()
        },
        WideButton {
            objectName: "anySent"
            Layout.fillWidth: true
            visible: sheet.stage === "anyChain" && any.footer === "pending"
            kind: "black"
            text: "I've sent it"
            onClicked: any.close()
        },
        WideButton {
            objectName: "anyDone"
            Layout.fillWidth: true
            visible: sheet.stage === "anyChain" && any.footer === "done"
            kind: "black"
            text: "Done"
            onClicked: any.close()
        },
        WideButton {
            objectName: "anyRequest"
            Layout.fillWidth: true
            visible: sheet.stage === "anyChain" && !any.showing
            kind: "black"
            enabled: any.canRequest
            text: any.busy ? "Asking VESK Intents" : "Get deposit address"
            contentItem: Row {
                spacing: 6
                Item { width: Math.max(0, (parent.width - requestLabel.implicitWidth - (any.busy ? 20 : 0)) / 2); height: 1 }
                Spinner { visible: any.busy; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: requestLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: any.busy ? "Asking VESK Intents" : "Get deposit address"
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: any.canRequest ? "white" : Theme.disabledText
                }
            }
            onClicked: any.getAddress()
        }
    ]
}
