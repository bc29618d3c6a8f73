import QtQuick
import Brisel

// The add-funds sheet for the scene's goal (set on the model before it loads), on the family it
// names, or on the amount stage of source `pick` with `amount` typed; or, with `anyChain`, on the
// any-chain stage with `anyAmount` of Bitcoin typed (and, with `anyRequest`, its deposit address
// asked for); or, with `arrived`, the arrived view of a deposit in the sheet's frame.
Rectangle {
    id: scene
    property AppRoot app: null
    property string family: ""
    property bool arrived: false
    property int pick: -1
    property string amount: ""
    property bool anyChain: false
    property string anyAmount: ""
    property bool anyRequest: false
    color: Theme.subtle
    Loader {
        x: 24
        y: 24
        active: !scene.arrived
        sourceComponent: FundSheet {
            id: sheet
            app: scene.app
            // The source is picked once the holdings are read.
            function pickSource() {
                if (scene.pick < 0 || sheet.state.stage === "amount" || sheet.state.sources.length <= scene.pick) return
                sheet.state.pick(scene.pick)
                sheet.state.amount = scene.amount
            }
            function fillAnyChain() {
                if (!scene.anyChain || !sheet.anyState.listed || sheet.anyState.amount.length > 0) return
                sheet.anyState.amount = scene.anyAmount
                sheet.anyState.refund = "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq"
                if (scene.anyRequest) sheet.anyState.getAddress()
            }
            Component.onCompleted: {
                if (scene.family.length > 0) sheet.state.family = scene.family
                if (scene.anyChain) sheet.state.showAnyChain()
                pickSource()
            }
            Connections {
                target: sheet.state
                function onSourcesChanged() { sheet.pickSource() }
            }
            Connections {
                target: sheet.anyState
                function onTokensChanged() { sheet.fillAnyChain() }
            }
        }
    }
    Loader {
        x: 24
        y: 24
        active: scene.arrived
        sourceComponent: SheetChrome {
            width: 460
            app: scene.app
            title: "Add funds"
            subtitle: "Deposit received"
            DepositArrivedView {
                width: parent.width
                amount: 25
                amountText: "+25 USDC"
                line: "≈ $25, on Base"
                primary: "Done"
                reduceMotion: true
            }
        }
    }
}
