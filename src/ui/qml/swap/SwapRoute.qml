import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The route section of the swap sheet: the better route's rows and, for VESK Intents, the
// confidential switch; without a route at most one muted note.
Column {
    id: route
    property SwapSheetState state: null
    spacing: 10

    DetailLines {
        objectName: "routeLines"
        visible: route.state.best.length > 0
        width: parent.width
        lines: route.state.routeRows.map(r => [r.label, r.value])
    }

    Row {
        objectName: "confidentialRow"
        visible: route.state.best === "intents"
        width: parent.width
        spacing: 10
        opacity: route.state.partnerKey ? 1.0 : 0.7
        Column {
            width: parent.width - 10 - confidentialSwitch.width
            spacing: 2
            Text {
                text: "Confidential swap"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "confidentialNote"
                width: parent.width
                text: route.state.partnerKey ? "Deposit and payout can’t be linked on chain."
                                             : "Needs a Drovo partner key (Wallets, Security)."
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        Switch {
            id: confidentialSwitch
            objectName: "confidentialSwitch"
            anchors.verticalCenter: parent.verticalCenter
            enabled: route.state.partnerKey
            checked: route.state.confidential
            palette.highlight: Theme.accent
            scale: 0.7
            padding: 0
            width: implicitWidth * 0.7
            height: implicitHeight * 0.7
            Accessible.name: "Confidential swap"
            onToggled: route.state.confidential = checked
        }
    }

    Text {
        objectName: "routeNote"
        visible: route.state.routeNote.length > 0
        width: parent.width
        text: route.state.routeNote
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
        wrapMode: Text.Wrap
    }
}
