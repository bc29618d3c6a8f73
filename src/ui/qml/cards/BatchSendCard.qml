import QtQuick
import Brisel

// A batch send in the thread, live from the batch store: recipients, total and what went out, the
// first 8 rows, the progress while it goes out or after it stopped, the last run's sentence, and the
// button to its review (or, once every row is confirmed, the line that says so).
ChatCard {
    id: card
    objectName: "batchSendCard"
    // The app, whose batch store and wallets the card reads.
    property AppRoot app: null
    property string planId
    readonly property alias batch: batch

    BatchSendState {
        id: batch
        batches: card.app ? card.app.batches : null
        wallets: card.app ? card.app.wallets : null
        planId: card.planId
        active: card.visible
    }

    hasHead: batch.found
    hasFoot: batch.found
    head: Item {
        width: card.width - 32
        height: Math.max(title.implicitHeight, network.implicitHeight)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Icon { name: "list.bullet.rectangle"; size: 14; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            CardTitle {
                id: title
                objectName: "batchCardTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, card.width - 32 - 24 - network.implicitWidth - 12)
                text: batch.headTitle
            }
        }
        Text {
            id: network
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: batch.network
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.hint
        }
    }

    Text {
        objectName: "batchGone"
        visible: !batch.found
        width: parent.width
        text: batch.goneText
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    Column {
        visible: batch.found
        width: parent.width
        spacing: 12
        KVGrid {
            objectName: "batchGrid"
            width: parent.width
            pairs: batch.grid
            tones: batch.gridTones
        }
        BatchRowsList {
            width: parent.width
            rows: batch.cardRows
            moreText: batch.moreText
            onLinkOpened: (link) => Qt.openUrlExternally(link)
        }
        Column {
            objectName: "batchProgress"
            visible: batch.progressShown
            width: parent.width
            spacing: 6
            Item {
                width: parent.width
                height: status.implicitHeight
                Text {
                    id: status
                    objectName: "batchStatus"
                    text: batch.statusText
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.text
                }
                Text {
                    objectName: "batchCount"
                    anchors.right: parent.right
                    text: batch.countText
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.text
                }
            }
            Rectangle {
                width: parent.width
                height: 5
                radius: 2.5
                color: Theme.hover
                Rectangle {
                    objectName: "batchBar"
                    height: parent.height
                    radius: 2.5
                    width: parent.width * batch.fraction
                    color: Theme.green
                    Behavior on width { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(1) } }
                }
            }
        }
        Text {
            objectName: "batchError"
            visible: batch.error.length > 0
            width: parent.width
            text: batch.error
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.red
            wrapMode: Text.Wrap
        }
    }

    foot: [
        Row {
            objectName: "batchDoneLine"
            visible: batch.done
            width: card.width - 32
            spacing: 6
            Icon { name: "checkmark"; size: 12.5; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: batch.doneText
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.green
            }
        },
        BrandButton {
            objectName: "batchCardButton"
            visible: !batch.done
            symbol: "list.bullet"
            text: batch.cardButton
            onClicked: batch.review()
        }
    ]
}
