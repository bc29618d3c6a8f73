import QtQuick
import Brisel

// The spot screen's trading panel frame: "Pick a token to buy." until a token is chosen, then the
// chosen token with the live quote of the typed buy (or why there is none).
Item {
    id: box
    property var selected: ({})
    property string quoteText
    property string quoteError
    property bool quoting: false

    readonly property bool picked: selected.id !== undefined
    implicitHeight: picked ? panel.implicitHeight : prompt.implicitHeight

    Text {
        id: prompt
        objectName: "pickPrompt"
        visible: !box.picked
        width: box.width
        wrapMode: Text.WordWrap
        text: qsTr("Pick a token to buy.")
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13.5)
        color: Theme.muted
    }
    Column {
        id: panel
        visible: box.picked
        width: box.width
        spacing: 10
        Row {
            spacing: 10
            MarketLogo {
                key: box.selected.logoKey || ""
                name: box.selected.symbol || ""
                remote: box.selected.icon || ""
                size: 32
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "panelSymbol"
                    text: box.selected.symbol || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(16)
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    text: box.selected.name || ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted
                }
            }
        }
        Row {
            spacing: 8
            Spinner { visible: box.quoting; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "quoteLine"
                width: box.width - 30
                wrapMode: Text.WordWrap
                text: box.quoteError !== "" ? box.quoteError : box.quoteText
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                color: box.quoteError !== "" ? Theme.red : Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
