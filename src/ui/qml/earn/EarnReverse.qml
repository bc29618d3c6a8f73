import QtQuick
import Brisel

// The vault explainer: what the assistant will do, and a field for a vault or wallet address with
// Analyze (or Return), which asks the assistant about the trimmed text; blank text asks nothing.
// The field keeps its text after asking.
Column {
    id: view
    readonly property alias state: vault
    // The field's text (a picture may start it filled).
    property alias text: field.text
    signal asked(string question)
    spacing: 0

    EarnVaultState {
        id: vault
        text: field.text
    }
    function run() {
        const question = vault.question()
        if (question.length > 0) view.asked(question)
    }

    Text {
        width: view.width
        bottomPadding: 14
        text: vault.explainer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.25
        font.pointSize: Theme.pt(14)
        color: Theme.muted
    }
    Row {
        width: view.width
        spacing: 8
        TradeField {
            id: field
            objectName: "vaultField"
            width: view.width - analyze.width - parent.spacing
            fieldHeight: 40
            mono: text.length > 0
            placeholderText: vault.placeholder
            onAccepted: view.run()
        }
        TradeSmallButton {
            id: analyze
            objectName: "vaultAnalyze"
            anchors.verticalCenter: parent.verticalCenter
            kind: "brand"
            buttonHeight: 40
            text: "Analyze"
            enabled: vault.canAsk
            onClicked: view.run()
        }
    }
}
