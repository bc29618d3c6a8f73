import QtQuick
import Brisel

// The one status row of a market list, chart or book, shown in place of its content: "loading" (a
// small spinner and the text), "failed" (the warning symbol, the text and, when `retryable`, a
// "Retry" button that asks retry() once a press) or "empty" (the text alone). The text is shown as
// given, wrapped onto more lines where it is longer than the width the row is offered (a refused
// setting's sentence is). The row is leading-aligned across that width.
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
            id: spinner
            visible: status.kind === "loading"
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            id: failedIcon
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
            wrapMode: Text.Wrap
            // What the symbol and the button leave of the row's width; the text's own when unbounded.
            readonly property real room: status.width - (spinner.visible ? spinner.width + row.spacing : 0)
                                         - (failedIcon.visible ? failedIcon.width + row.spacing : 0)
                                         - (retry.visible ? retry.width + row.spacing : 0)
            width: status.width > 0 ? Math.max(0, Math.min(implicitWidth, room)) : implicitWidth
            anchors.verticalCenter: parent.verticalCenter
        }
        TradeSmallButton {
            id: retry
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
