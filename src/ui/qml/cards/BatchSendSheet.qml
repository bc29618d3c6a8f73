import QtQuick
import QtQuick.Layouts
import Brisel

// The review of a batch send, where it is approved with one wallet password, followed row by row
// and resumed after a stop: who pays, on which network, to how many, how much and the fee ceiling;
// the plan's blocks, warnings and checks; every row with its state. Closing it does not stop a run.
SheetChrome {
    id: chrome
    objectName: "batchSendSheet"
    // `app` (the chrome's): the batch store, the wallets and the chat the card is posted into.
    property string planId
    readonly property alias batch: batch
    width: 460
    title: batch.title
    subtitle: batch.subtitle

    BatchSendState {
        id: batch
        batches: chrome.app ? chrome.app.batches : null
        wallets: chrome.app ? chrome.app.wallets : null
        planId: chrome.planId
        active: chrome.visible
    }

    EmptyNote {
        objectName: "batchSheetGone"
        visible: !batch.found
        text: batch.goneText
    }
    DetailLines {
        visible: batch.found
        lines: batch.summary
    }
    Repeater {
        model: batch.blocks
        delegate: NoteBox {
            required property string modelData
            width: parent ? parent.width : 320
            symbol: "xmark.octagon"
            text: modelData
            tint: Theme.red
        }
    }
    Rectangle {
        objectName: "batchWarnings"
        visible: batch.warnings.length > 0
        width: parent.width
        height: warnings.implicitHeight + 24
        radius: 12
        color: Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.08)
        Column {
            id: warnings
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 7
            Repeater {
                model: batch.warnings
                delegate: Row {
                    required property string modelData
                    width: warnings.width
                    spacing: 6
                    Icon { id: sign; name: "exclamationmark.triangle.fill"; size: 12.5; color: Theme.amber }
                    Text {
                        width: parent.width - sign.width - 6
                        text: modelData
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.amber
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
    BatchRowsList {
        visible: batch.found
        width: parent.width
        rows: batch.allRows
        onLinkOpened: (link) => Qt.openUrlExternally(link)
    }
    Column {
        objectName: "batchChecks"
        visible: batch.found
        width: parent.width
        spacing: 7
        Row {
            spacing: 6
            Icon { name: "checkmark.shield"; size: 13; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Checks"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13)
                font.weight: Font.Medium
                color: Theme.text
            }
        }
        Repeater {
            model: batch.checks
            delegate: Row {
                required property string modelData
                width: parent ? parent.width : 320
                spacing: 8
                Icon { id: tick; name: "checkmark.circle.fill"; size: 12; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    width: parent.width - tick.width - 8
                    text: modelData
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.text
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    Text {
        objectName: "batchSheetError"
        visible: batch.found && batch.error.length > 0
        width: parent.width
        text: batch.error
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }

    foot: [
        WideButton {
            id: send
            objectName: "batchSendButton"
            visible: batch.found
            Layout.fillWidth: true
            kind: batch.done ? "black" : "accent"
            text: batch.sheetButton
            enabled: batch.sheetEnabled
            onClicked: batch.done ? chrome.dismiss() : batch.start(chrome.app ? chrome.app.model : null)
            contentItem: Item {
                implicitHeight: label.implicitHeight
                Row {
                    anchors.centerIn: parent
                    spacing: 7
                    Spinner {
                        objectName: "batchSendSpinner"
                        visible: batch.running
                        width: 14
                        height: 14
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon {
                        visible: !batch.running && !batch.done
                        name: "touchid"
                        size: 15
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: send.text
                        textFormat: Text.PlainText
                        font.pointSize: Theme.pt(14)
                        font.weight: Font.Medium
                        color: "white"
                    }
                }
            }
            // Dimmed when it can't be pressed, in its own colour, so the spinner and the progress
            // stay readable while a run goes out.
            background: Rectangle {
                radius: 11
                color: send.kind === "accent" ? Theme.accent : Theme.text
                opacity: !send.enabled ? 0.5 : send.down ? 0.85 : 1
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15) } }
            }
        }
    ]
}
