import QtQuick
import Brisel

// The accounts tab, a feature still to come: the social platforms a wallet could be linked to, each
// with a Connect button that is switched off and says why, and a note that linking comes later.
Column {
    id: accounts
    spacing: 4

    Repeater {
        model: [["X", "Quests and posts"], ["Discord", "Airdrop roles"], ["Telegram", "Alerts and alpha groups"]]
        delegate: Column {
            id: entry
            required property var modelData
            objectName: "accountRow"
            width: accounts.width
            Item {
                width: parent.width
                height: 34 + 22
                LogoMark { id: logo; name: entry.modelData[0]; size: 34; anchors.verticalCenter: parent.verticalCenter }
                Column {
                    anchors.left: logo.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text { text: entry.modelData[0]; textFormat: Text.PlainText; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text }
                    Text { text: entry.modelData[1]; textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted }
                }
                NotYet {
                    objectName: "connectAccount"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    reason: qsTr("Linking accounts isn't available yet")
                    BlackButton { text: qsTr("Connect") }
                }
            }
            Hairline {}
        }
    }
    Text {
        topPadding: 6
        width: accounts.width
        text: qsTr("Linking social accounts to wallets is coming later.")
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
        wrapMode: Text.Wrap
    }
}
