import QtQuick
import Brisel

// How the priced holdings of every wallet (`walletID` "") or one split by token: the ring and its
// legend (value and share of each slice, "Other" last), or a note while nothing has a price.
CardSurface {
    id: card
    // The app, whose wallets' holdings the card shows.
    property AppRoot app: null
    property string walletID: ""
    readonly property alias allocation: allocation

    implicitHeight: column.implicitHeight + 36

    AllocationState {
        id: allocation
        wallets: card.app ? card.app.wallets : null
        walletID: card.walletID
    }

    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 14
        Text { text: qsTr("Allocation"); textFormat: Text.PlainText; font.pointSize: Theme.pt(12.5); color: Theme.muted }
        Text {
            objectName: "allocationEmpty"
            visible: allocation.empty
            width: parent.width
            text: qsTr("Nothing with a price yet. Mainnet tokens show up here once they arrive.")
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Row {
            visible: !allocation.empty
            width: parent.width
            spacing: 18
            AllocationRing {
                objectName: "allocationRing"
                width: 96
                height: 96
                anchors.verticalCenter: parent.verticalCenter
                arcs: allocation.arcs
            }
            Column {
                width: parent.width - 96 - 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Repeater {
                    model: allocation.slices
                    delegate: Item {
                        required property var modelData
                        objectName: "legendRow"
                        width: parent.width
                        height: Math.max(label.implicitHeight, 16)
                        Rectangle {
                            id: swatch
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 2
                            color: modelData.colour
                        }
                        Text {
                            id: label
                            anchors.left: swatch.right
                            anchors.leftMargin: 8
                            anchors.right: value.left
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            id: value
                            anchors.right: percent.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.value
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.text
                        }
                        Text {
                            id: percent
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 34
                            horizontalAlignment: Text.AlignRight
                            text: modelData.percent
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.hint
                        }
                    }
                }
            }
        }
        Text { text: qsTr("Agent-managed funds: not set up yet"); textFormat: Text.PlainText; font.pointSize: Theme.pt(12); color: Theme.hint }
    }
}
