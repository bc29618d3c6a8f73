import QtQuick
import Brisel

// The add-funds sheet for the scene's goal (set on the model before it loads), on the family it
// names; or, with `arrived`, the arrived view of a deposit in the sheet's frame.
Rectangle {
    id: scene
    property AppRoot app: null
    property string family: ""
    property bool arrived: false
    color: Theme.subtle
    Loader {
        x: 24
        y: 24
        active: !scene.arrived
        sourceComponent: FundSheet {
            id: sheet
            app: scene.app
            Component.onCompleted: if (scene.family.length > 0) sheet.state.family = scene.family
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
