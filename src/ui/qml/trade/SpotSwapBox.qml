import QtQuick
import Brisel

// The spot screen's trading panel frame: "Pick a token to buy." until a token is chosen, then the
// buy panel of the chosen token with its position card; a finished trade shows in its place for a
// while (scaled from 97 % and faded in and out).
Item {
    id: box
    property var selected: ({})
    // The panel, the card and the finished trade as the screen's state gives them.
    property var panel: ({})
    property var card: ({})
    property var done: ({})
    property string quoteText
    property string quoteError
    property bool quoting: false
    property bool payUSDC: true
    property string amtText
    property bool sellUSDC: true
    property bool reduceMotion: false
    signal amountEdited(string text)
    signal payChosen(bool usdc)
    signal quickChosen(real fraction)
    signal swapPressed()
    signal addFundsPressed()
    signal sellPressed(int percent)
    signal sellForChosen(bool usdc)

    readonly property bool picked: selected.id !== undefined
    readonly property bool showingDone: done.id !== undefined
    implicitHeight: showingDone ? doneView.implicitHeight : picked ? buyPanel.implicitHeight : prompt.implicitHeight

    Text {
        id: prompt
        objectName: "pickPrompt"
        visible: !box.picked && !box.showingDone
        width: box.width
        wrapMode: Text.WordWrap
        text: qsTr("Pick a token to buy.")
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13.5)
        color: Theme.muted
    }
    SpotBuyPanel {
        id: buyPanel
        visible: box.picked && !box.showingDone
        width: box.width
        selected: box.selected
        panel: box.panel
        card: box.card
        quoteError: box.quoteError
        quoting: box.quoting
        payUSDC: box.payUSDC
        amtText: box.amtText
        sellUSDC: box.sellUSDC
        onAmountEdited: (text) => box.amountEdited(text)
        onPayChosen: (usdc) => box.payChosen(usdc)
        onQuickChosen: (fraction) => box.quickChosen(fraction)
        onSwapPressed: box.swapPressed()
        onAddFundsPressed: box.addFundsPressed()
        onSellPressed: (percent) => box.sellPressed(percent)
        onSellForChosen: (usdc) => box.sellForChosen(usdc)
    }
    Loader {
        id: doneView
        objectName: "doneView"
        active: box.showingDone
        width: box.width
        sourceComponent: SpotDoneView {
            width: doneView.width
            done: box.done
            reduceMotion: box.reduceMotion
            transformOrigin: Item.Center
            scale: shownIn ? 1 : 0.97
            opacity: shownIn ? 1 : 0
            property bool shownIn: false
            Component.onCompleted: shownIn = true
            Behavior on scale { enabled: !box.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
            Behavior on opacity { enabled: !box.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) } }
        }
    }
}
