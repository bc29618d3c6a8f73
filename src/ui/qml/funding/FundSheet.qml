import QtQuick
import QtQuick.Layouts
import Brisel

// "Add funds": one sheet for the app's funding goal, in four stages: where the money can come from,
// the amount of a picked holding with its priced route, the wallet's own address with the deposit watch,
// and any other chain (not built yet). The root shows it while the goal is set, a fresh one per goal.
SheetChrome {
    id: sheet
    objectName: "fundSheet"
    property FundingViewModel funding: app ? app.funding : null
    readonly property alias state: fund
    readonly property string stage: fund.stage

    width: 460
    title: stage === "receive" ? fund.receiveTitle : stage === "amount" ? fund.moveTitle : fund.goalTitle
    subtitle: stage === "receive" ? (fund.arrived ? "Deposit received" : "Send crypto to this address")
            : stage === "source" ? fund.goalLine : stage === "amount" ? fund.moveSubtitle : ""
    footShown: stage === "amount"
    hasBack: stage === "amount" || stage === "anyChain" || (stage === "receive" && fund.receiveBack)
    onBack: fund.back()
    onDismiss: fund.close()
    Keys.onEscapePressed: { if (hasBack) fund.back(); else fund.close() }

    FundSheetState {
        id: fund
        objectName: "fundState"
        funding: sheet.funding
        active: sheet.visible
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
    NoteBox {
        objectName: "anyChainStage"
        visible: sheet.stage === "anyChain"
        width: parent.width
        symbol: "info.circle"
        tint: Theme.muted
        text: "Deposits from any chain through VESK Intents come in a later version."
    }
    FundReceive {
        objectName: "receiveStage"
        visible: sheet.stage === "receive" && !fund.arrived
        width: parent.width
        families: fund.families
        family: fund.family
        address: fund.address
        addressLine: fund.addressLine
        familyLogo: fund.familyLogo
        chainLogos: fund.chainLogos
        waitingNetwork: fund.waitingNetwork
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
            onClicked: fund.review()
        }
    ]
}
