import QtQuick
import Brisel

// The add-funds sheet for the scene's goal (set on the model before it loads), on the family it
// names, or on the amount stage of source `pick` with `amount` typed; or, with `arrived`, the arrived view of a deposit in the sheet's frame.
Rectangle {
    id: scene
    property AppRoot app: null
    property string family: ""
    property bool arrived: false
    property int pick: -1
    property string amount: ""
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
            Component.onCompleted: {
                if (scene.family.length > 0) sheet.state.family = scene.family
                pickSource()
            }
            Connections {
                target: sheet.state
                function onSourcesChanged() { sheet.pickSource() }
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
