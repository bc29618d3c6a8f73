import QtQuick
import Brisel

// The funding-carry list: what the trade is, the status while no perps have arrived, the eight
// busiest-funding markets over $20M a day, each with its yearly rate and an Ask that hands a question
// to the assistant, and where the numbers come from. Takes the feed's perps and their state; asks
// for a refresh every 30 s while it shows (`polled`) and on Retry (`retried`).
Column {
    id: list
    property var perps: ({})
    property string perpState: "loading"
    property bool compact: false
    readonly property alias state: carry
    signal asked(string question)
    signal polled()
    signal retried()
    spacing: 0

    EarnCarryState {
        id: carry
        perps: list.perps
        perpState: list.perpState
        compact: list.compact
    }
    MarketPoll {
        seconds: 30
        pollId: 0
        active: list.visible
        onDue: list.polled()
    }

    Text {
        width: list.width
        bottomPadding: 14
        text: carry.explainer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.25
        font.pointSize: Theme.pt(14)
        color: Theme.muted
    }
    MarketStatus {
        objectName: "carryStatus"
        visible: carry.status.length > 0
        width: list.width
        kind: carry.status.length > 0 ? carry.status : "loading"
        text: carry.statusText
        retryable: carry.status === "failed"
        onRetry: list.retried()
    }
    TradeRows {
        objectName: "carryRows"
        width: list.width
        model: carry.rows
        row: Component {
            Item {
                id: entry
                implicitHeight: line.implicitHeight + 24
                Row {
                    id: line
                    y: 12
                    width: entry.width
                    spacing: 12
                    MarketLogo {
                        anchors.verticalCenter: parent.verticalCenter
                        key: element ? element.logo : ""
                        name: element ? element.symbol : ""
                        size: 32
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, line.width - 32 - figures.width - ask.width - 3 * line.spacing - 8)
                        spacing: 2
                        Text {
                            objectName: "carryTitle"
                            width: parent.width
                            text: element ? element.title : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pointSize: Theme.pt(list.compact ? 15 : 14)
                            font.weight: Font.Medium
                            color: Theme.text
                        }
                        Text {
                            objectName: "carryDetail"
                            width: parent.width
                            text: element ? element.detail : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            fontSizeMode: list.compact ? Text.HorizontalFit : Text.FixedSize
                            minimumPointSize: Theme.pt(12.5) * 0.85
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.muted
                        }
                    }
                    Column {
                        id: figures
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        spacing: 2
                        Text {
                            objectName: "carryRate"
                            anchors.right: parent.right
                            text: element ? element.rate : ""
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(14)
                            font.weight: Font.Medium
                            color: Theme.text
                        }
                        Text {
                            anchors.right: parent.right
                            text: carry.rateCaption
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12)
                            color: Theme.hint
                        }
                    }
                    TradeSmallButton {
                        id: ask
                        objectName: "carryAsk"
                        anchors.verticalCenter: parent.verticalCenter
                        kind: "plain"
                        buttonHeight: 28
                        text: "Ask"
                        onClicked: if (element) list.asked(element.question)
                    }
                }
            }
        }
    }
    MarketSource {
        objectName: "carrySource"
        visible: carry.showsSource
        width: list.width
        wrapMode: Text.Wrap
        topPadding: 8
        text: carry.source
    }
}
