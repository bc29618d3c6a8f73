import QtQuick
import Brisel

// The rows of a batch send in an outlined box: each row's number, short address, its state line when
// it is not ready, the amount and its mark (a link to the transaction where there is one). Under a
// list cut short, the line of rows not shown.
Rectangle {
    id: list
    // The rows to show (a BatchRowsModel) and the "+ n more" line ("" for none).
    property var rows: null
    property string moreText
    // A row's transaction page was asked for.
    signal linkOpened(string link)

    implicitHeight: column.implicitHeight + 8
    radius: 11
    color: "transparent"
    border.width: 1
    border.color: Theme.border

    Column {
        id: column
        x: 12
        y: 4
        width: list.width - 24
        Repeater {
            model: list.rows
            delegate: Column {
                id: entry
                required property var line
                required property string shortAddress
                required property string stateText
                required property string stateTone
                required property string amountText
                required property bool faint
                required property string mark
                required property string markTone
                required property string link
                required property bool last
                objectName: "batchRow" + line
                width: column.width
                Item {
                    width: parent.width
                    height: Math.max(texts.implicitHeight, amount.implicitHeight) + 14
                    Text {
                        id: number
                        width: 18
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.line
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.hint
                    }
                    Column {
                        id: texts
                        x: number.x + Math.max(number.implicitWidth, 18) + 10
                        width: amount.x - 6 - x
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            width: parent.width
                            text: entry.shortAddress
                            textFormat: Text.PlainText
                            font.family: Theme.monoFamily
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            objectName: "batchRowState"
                            visible: entry.stateText.length > 0
                            width: parent.width
                            text: entry.stateText
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(11.5)
                            color: Theme.cardTone(entry.stateTone)
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        id: amount
                        x: markBox.x - 10 - width
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.amountText
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        color: entry.faint ? Theme.faint : Theme.text
                        maximumLineCount: 1
                    }
                    Item {
                        id: markBox
                        x: parent.width - width
                        width: 18
                        height: parent.height
                        Icon {
                            anchors.centerIn: parent
                            visible: entry.mark.length > 0
                            name: entry.mark
                            size: 13
                            color: entry.markTone === "faintRed" ? Theme.red : Theme.cardTone(entry.markTone)
                            opacity: entry.markTone === "faintRed" ? 0.7 : 1
                        }
                        ClickArea {
                            objectName: "batchRowLink"
                            anchors.fill: parent
                            visible: entry.link.length > 0
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            Accessible.role: Accessible.Link
                            Accessible.name: "Transaction for row " + entry.line
                            onActivated: list.linkOpened(entry.link)
                            Tip { visible: parent.containsMouse; text: "Open the transaction" }
                        }
                    }
                }
                Rectangle { visible: !entry.last; width: parent.width; height: 1; color: Theme.border }
            }
        }
        Text {
            objectName: "batchMore"
            visible: list.moreText.length > 0
            width: parent.width
            leftPadding: 28
            topPadding: 6
            bottomPadding: 6
            text: list.moreText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12)
            color: Theme.hint
        }
    }
}
