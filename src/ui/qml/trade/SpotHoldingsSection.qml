import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brisel

// The Trade page's "Solana tokens": the holdings list of the wallet's first account, kept fresh
// while it is on screen and its window shown, and the holding sheet a tap on a row opens. Its state
// is made here over the app root and ends with it.
Item {
    id: section
    property AppRoot app: null
    property SpotHoldingsState sectionState: null
    readonly property bool shown: visible && Window.window !== null
                                  && Window.window.visibility !== Window.Hidden
                                  && Window.window.visibility !== Window.Minimized
    Component.onCompleted: if (app) sectionState = app.spotHoldingsSection(section)
    Component.onDestruction: if (sectionState) sectionState.active = false

    implicitWidth: 480
    implicitHeight: list.implicitHeight

    Binding { target: section.sectionState; property: "active"; value: section.shown; when: section.sectionState !== null }

    SpotHoldingsList {
        id: list
        objectName: "holdingsList"
        width: section.width
        head: section.sectionState ? section.sectionState.head : ({})
        priced: section.sectionState ? section.sectionState.priced : []
        unpriced: section.sectionState ? section.sectionState.unpriced : []
        showUnpriced: section.sectionState ? section.sectionState.showUnpriced : false
        toggleText: section.sectionState ? section.sectionState.toggleText : ""
        sourceNote: section.sectionState ? section.sectionState.sourceNote : ""
        reduceMotion: section.app ? section.app.tradePage.reduceMotion : false
        onRefreshAsked: section.sectionState.refresh()
        onToggled: section.sectionState.toggleUnpriced()
        onChosen: (mint) => section.sectionState.open(mint)
    }

    Popup {
        id: popup
        objectName: "holdingPopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        visible: section.sectionState !== null && section.sectionState.openMint !== "" && section.visible && section.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: if (section.sectionState) section.sectionState.close()
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            // Another holding builds the sheet anew.
            property string mint: section.sectionState ? section.sectionState.openMint : ""
            onMintChanged: { active = false; active = mint !== "" }
            active: mint !== ""
            focus: true
            sourceComponent: SpotHoldingSheet {
                app: section.app
                figures: section.sectionState ? section.sectionState.sheet : ({})
                toUSDC: section.sectionState ? section.sectionState.toUSDC : true
                onSellAsked: (percent) => section.sectionState.sell(percent)
                onPayoutChosen: (usdc) => section.sectionState.toUSDC = usdc
                onExplorerAsked: if (figures.explorer) Ui.openInBrowser(figures.explorer)
                onDismiss: section.sectionState.close()
            }
        }
    }
}
