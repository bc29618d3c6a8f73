import QtQuick
import Brisel

// One message of the thread, in one of four forms: the user's bubble, a note the app posted, the
// card of an automation run, or the assistant's reply with its status or steps, text, card,
// blocks, buttons and proof. It only reads the row; taps go back to the thread.
Item {
    id: view
    required property int index
    required property string form
    required property string text
    required property string richText
    // A reply's text in styled pieces (empty for the other forms).
    required property list<string> paragraphs
    required property string status
    required property bool showSteps
    required property string stepsLabel
    required property var tools
    required property var attachment
    required property var card
    required property var blocks
    required property var actions
    required property string run
    required property var proof
    // The window's own line of a money turn, {text, first}, or nothing: before the reply's text
    // where the reply claims what the window doesn't show, else after it.
    required property var moneyLine
    property bool showTools: false
    // The app, whose batch store a batch card reads.
    property AppRoot app: null
    // The window's app model, for the cards that act on it.
    // What a card of the reply asks of the app (see CardView).
    signal cardAsked(string prompt)
    signal memoryAsked()
    signal copied()
    // A button was tapped: the message's own (block -1) or one inside a block.
    signal action(int block, int index)

    implicitHeight: form === "user" ? userRow.height : form === "note" ? noteRow.height
                  : form === "run" ? runCard.height : reply.height

    // The user's bubble, at the trailing edge, never within 60 points of the leading one.
    Item {
        id: userRow
        visible: view.form === "user"
        width: view.width
        height: visible ? bubble.height : 0
        // The widest line of the text, unwrapped, to size the bubble by.
        Text {
            id: measure
            visible: false
            text: view.form === "user" ? view.text : ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14.5)
        }
        Rectangle {
            id: bubble
            objectName: "userBubble"
            anchors.right: parent.right
            width: Math.min(Math.max(measure.implicitWidth + 2, chip.visible ? chip.implicitWidth : 0) + 28, view.width - 60)
            height: bubbleColumn.implicitHeight + 18
            radius: 16
            color: Theme.hover
            Column {
                id: bubbleColumn
                x: 14
                y: 9
                width: bubble.width - 28
                spacing: 6
                AttachmentChip {
                    id: chip
                    visible: !!view.attachment
                    file: view.attachment || ({})
                    background: Theme.bg
                    maxWidth: view.width - 60 - 28
                }
                TextEdit {
                    width: bubbleColumn.width
                    // Only the user's own text: a reply's would be laid out here, unseen, on every token.
                    text: view.form === "user" ? view.text : ""
                    textFormat: TextEdit.PlainText
                    font.pointSize: Theme.pt(14.5)
                    color: Theme.text
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                }
            }
        }
    }

    // A short line the app itself added, such as the confirmation of an approved move.
    Row {
        id: noteRow
        visible: view.form === "note"
        width: view.width
        height: visible ? implicitHeight : 0
        spacing: 8
        Icon { name: "checkmark.circle.fill"; size: 16; color: Theme.green; y: 2 }
        ReplyText { width: noteRow.width - 24; text: view.form === "note" ? view.richText : "" }
    }

    // The reply of an automation run.
    Rectangle {
        id: runCard
        visible: view.form === "run"
        width: view.width
        height: visible ? runColumn.implicitHeight + 28 : 0
        radius: 14
        color: Theme.subtle
        border.width: 1
        border.color: Theme.border
        Column {
            id: runColumn
            x: 14
            y: 14
            width: runCard.width - 28
            spacing: 6
            Row {
                spacing: 5
                Icon { name: "clock"; size: 13; color: Theme.faint }
                Text { text: "Run " + view.run; font.pointSize: Theme.pt(12); color: Theme.faint }
            }
            TextEdit {
                width: parent.width
                text: view.form === "run" ? view.text : ""
                textFormat: TextEdit.PlainText
                font.pointSize: Theme.pt(14)
                color: Theme.text
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
            }
        }
    }

    // The assistant's reply.
    Column {
        id: reply
        visible: view.form === "reply"
        width: view.width
        height: visible ? implicitHeight : 0
        spacing: 12

        Row {
            id: statusRow
            objectName: "statusLine"
            visible: view.status.length > 0
            spacing: 8
            Spinner {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: statusText
                anchors.verticalCenter: parent.verticalCenter
                text: view.status
                font.pointSize: Theme.pt(13)
                color: Theme.muted
                // A new status fades in over the old one.
                Behavior on text {
                    SequentialAnimation {
                        NumberAnimation { target: statusText; property: "opacity"; to: 0; duration: 90 }
                        PropertyAction {}
                        NumberAnimation { target: statusText; property: "opacity"; to: 1; duration: 110 }
                    }
                }
            }
        }

        Column {
            id: steps
            objectName: "stepsLine"
            visible: view.status.length === 0 && view.showSteps
            spacing: 7
            Item {
                implicitWidth: stepsRow.implicitWidth
                implicitHeight: stepsRow.implicitHeight
                Row {
                    id: stepsRow
                    spacing: 6
                    Icon { name: "checkmark.circle"; size: 14; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "stepsCount"
                        text: view.stepsLabel
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.muted
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon {
                        name: "chevron.right"
                        size: 11
                        color: Theme.faint
                        anchors.verticalCenter: parent.verticalCenter
                        rotation: view.showTools ? 90 : 0
                        Behavior on rotation { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                    }
                }
                ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: view.showTools = !view.showTools }
            }
            Column {
                objectName: "toolsList"
                visible: view.showTools
                leftPadding: 4
                spacing: 6
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                Repeater {
                    model: view.showTools ? view.tools : []
                    delegate: Row {
                        required property string modelData
                        spacing: 5
                        Icon { name: "checkmark"; size: 12; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: modelData; font.pointSize: Theme.pt(12.5); color: Theme.muted }
                    }
                }
            }
        }

        MoneyLineRow {
            objectName: "moneyLineFirst"
            visible: view.form === "reply" && !!view.moneyLine && view.moneyLine.first === true
            width: reply.width
            text: visible ? view.moneyLine.text : ""
        }

        // The text in the pieces the thread gives (one once the reply is done): each piece ends where
        // a line break ends a line, so they stack with no space of their own and look like the
        // whole, and a streaming token lays out only the last piece. The pieces pass from the row
        // to the lines' model as they are: no script reads the text.
        Column {
            objectName: "replyText"
            visible: view.form === "reply" && pieces.count > 0
            width: reply.width
            spacing: 0
            Repeater {
                id: pieces
                model: TextLines { lines: view.paragraphs }
                delegate: ReplyText {
                    required property string line
                    width: reply.width
                    text: line
                }
            }
        }

        CardSlot {
            id: cardSlot
            visible: !!view.card && cardSlot.drawn
            width: reply.width
            card: view.card
            app: view.app
            onAsked: (prompt) => view.cardAsked(prompt)
            onMemoryAsked: view.memoryAsked()
            onCopied: view.copied()
        }

        Repeater {
            model: view.form === "reply" ? view.blocks : []
            delegate: BlockView {
                required property var modelData
                required property int index
                width: reply.width
                block: modelData
                app: view.app
                onCardAsked: (prompt) => view.cardAsked(prompt)
                onMemoryAsked: view.memoryAsked()
                onCopied: view.copied()
                onRun: (action) => view.action(index, action)
            }
        }

        ActionRow {
            objectName: "actionRow"
            visible: view.form === "reply" && view.actions.length > 0
            width: reply.width
            actions: visible ? view.actions : []
            onRun: (index) => view.action(-1, index)
        }

        MoneyLineRow {
            objectName: "moneyLineLast"
            visible: view.form === "reply" && !!view.moneyLine && view.moneyLine.first !== true
            width: reply.width
            text: visible ? view.moneyLine.text : ""
        }

        // A reply from the confidential cloud ends with its proof chip, which opens the proof sheet.
        ProofChip {
            objectName: "proofChip"
            visible: view.form === "reply" && !!view.proof
            proof: view.proof || ({})
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.35); easing.type: Easing.OutCubic } }
        }
    }
}
