import QtQuick
import Brisel

// The one sheet through which a wallet comes into being: create (twelve new words, shown once,
// then a two-word check) or import a typed phrase. The state holds the steps and every word; each
// step is its own sheet frame. `start` is "create", "importPhrase" or "" (the choice first).
FocusScope {
    id: sheet
    property AppRoot app: null
    property string start
    readonly property alias flow: flow
    readonly property Item current: steps.item
    signal dismiss()
    signal created(string walletID)

    implicitWidth: 460
    implicitHeight: steps.item ? steps.item.implicitHeight : 0

    AddWalletState {
        id: flow
        wallets: sheet.app ? sheet.app.wallets : null
        toasts: sheet.app ? sheet.app.toasts : null
        onWalletCreated: (walletID) => sheet.created(walletID)
    }
    Component.onCompleted: flow.begin(start)
    // Whatever closed the sheet, its words go with it.
    Component.onDestruction: flow.close()

    readonly property bool online: app ? app.network.online : true
    Loader {
        id: steps
        width: 460
        focus: true
        sourceComponent: flow.step === "create" ? createStep
                       : flow.step === "importPhrase" ? importStep
                       : flow.step === "backup" ? backupStep
                       : flow.step === "quiz" ? quizStep
                       : flow.step === "done" ? doneStep
                       : pickStep
        onLoaded: { item.forceActiveFocus(); appear.restart() }
        NumberAnimation { id: appear; target: steps.item; property: "opacity"; from: 0.4; to: 1; duration: Motion.duration(0.25) }
    }
    Component { id: pickStep; AddWalletPick { width: 460; flow: sheet.flow; online: sheet.online; app: sheet.app; onDismiss: sheet.dismiss() } }
    Component { id: createStep; AddWalletCreate { width: 460; flow: sheet.flow; online: sheet.online; app: sheet.app; onDismiss: sheet.dismiss() } }
    Component { id: importStep; AddWalletImport { width: 460; flow: sheet.flow; online: sheet.online; app: sheet.app; onDismiss: sheet.dismiss() } }
    Component { id: backupStep; AddWalletBackup { width: 460; flow: sheet.flow; app: sheet.app; onDismiss: sheet.dismiss() } }
    Component { id: quizStep; AddWalletQuiz { width: 460; flow: sheet.flow; app: sheet.app; onDismiss: sheet.dismiss() } }
    Component { id: doneStep; AddWalletDone { width: 460; flow: sheet.flow; app: sheet.app; onDismiss: sheet.dismiss() } }
}
