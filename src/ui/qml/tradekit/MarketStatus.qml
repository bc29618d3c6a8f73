import QtQuick
import Brisel

// The one status row of a market list, chart or book, shown in place of its content: "loading" (a
// small spinner and the text), "failed" (the warning symbol, the text and, when `retryable`, a
// "Retry" button that asks retry() once a press) or "empty" (the text alone). The text is shown as
// given. The row is leading-aligned across the width it is offered.
Item {
    id: status
    property string kind: "loading"
    property string text
    property bool retryable: false
    signal retry()

    readonly property bool showsRetry: kind === "failed" && retryable

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        y: 12
        spacing: 10
        Spinner {
            visible: status.kind === "loading"
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: status.kind === "failed"
            name: "wifi.exclamationmark"
            size: 15
            color: Theme.faint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "statusText"
            text: status.text
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13.5)
            color: status.kind === "empty" ? Theme.hint : Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        TradeSmallButton {
            objectName: "retryButton"
            visible: status.showsRetry
            text: qsTr("Retry")
            kind: "plain"
            buttonHeight: 28
            anchors.verticalCenter: parent.verticalCenter
            onClicked: status.retry()
        }
    }
}
