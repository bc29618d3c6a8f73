import QtQuick
import Brisel

// The Trade page's Spot and Memes screen: the token list beside (from 680 points) or below the
// trading panel. Its state is made here over the app root and runs while the screen is shown; in
// the single column the panel shows only once a token is chosen.
Item {
    id: screen
    property AppRoot app: null
    property bool memes: false
    // Made once the screen's mode is set, so one screen has one state.
    property SolanaSwapState state: null
    readonly property bool shown: visible && Window.window !== null
                                  && Window.window.visibility !== Window.Hidden
                                  && Window.window.visibility !== Window.Minimized
    Component.onCompleted: if (app) state = app.spotScreen(screen, memes)
    Component.onDestruction: if (state) state.active = false

    implicitHeight: state && state.wide ? Math.max(listColumn.implicitHeight, box.implicitHeight)
                                       : (box.visible ? box.implicitHeight + 20 : 0) + listColumn.implicitHeight

    Binding { target: screen.state; property: "width"; value: screen.width; when: screen.state !== null && screen.width > 0 }
    Binding { target: screen.state; property: "active"; value: screen.shown; when: screen.state !== null }

    SpotSwapBox {
        id: box
        objectName: "swapBox"
        readonly property bool wide: screen.state ? screen.state.wide : true
        visible: wide || (screen.state !== null && (screen.state.selId !== "" || screen.state.done.id !== undefined))
        x: wide ? screen.width - 320 : 0
        width: wide ? 320 : screen.width
        selected: screen.state ? screen.state.selected : ({})
        panel: screen.state ? screen.state.box : ({})
        card: screen.state ? screen.state.card : ({})
        done: screen.state ? screen.state.done : ({})
        quoteText: screen.state ? screen.state.quoteText : ""
        quoteError: screen.state ? screen.state.quoteError : ""
        quoting: screen.state ? screen.state.quoting : false
        payUSDC: screen.state ? screen.state.payUSDC : true
        amtText: screen.state ? screen.state.amtText : ""
        sellUSDC: screen.state ? screen.state.sellUSDC : true
        reduceMotion: screen.app ? screen.app.tradePage.reduceMotion : false
        onAmountEdited: (text) => screen.state.amtText = text
        onPayChosen: (usdc) => screen.state.payUSDC = usdc
        onQuickChosen: (fraction) => screen.state.quick(fraction)
        onSwapPressed: screen.state.swap()
        onAddFundsPressed: screen.state.addFunds()
        onSellPressed: (percent) => screen.state.sell(percent)
        onSellForChosen: (usdc) => screen.state.sellUSDC = usdc
    }
    SpotTokenList {
        id: listColumn
        objectName: "tokenList"
        readonly property bool wide: box.wide
        y: wide || !box.visible ? 0 : box.implicitHeight + 20
        width: wide ? screen.width - 320 - 28 : screen.width
        placeholder: screen.state ? screen.state.placeholder : ""
        search: screen.state ? screen.state.search : ""
        chips: screen.state ? screen.state.chips : []
        lead: screen.state ? screen.state.lead : ({})
        rows: screen.state ? screen.state.rows : []
        trail: screen.state ? screen.state.trail : ({})
        footnote: screen.state ? screen.state.footnote : ""
        onEdited: (text) => screen.state.search = text
        onChosen: (mint) => screen.state.choose(mint)
        onChipChosen: (mint) => screen.state.chooseHolding(mint)
        onRetried: (which) => which === "list" ? screen.state.retryList() : screen.state.retrySearch()
    }
}
