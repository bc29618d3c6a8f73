import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The conversation of an automation's thread: the welcome with its starters while it is empty, then
// one row per item (a message as the chat draws it, a run's entry, a draft card) and the typing dots
// while a reply is on its way. A new row is appended and rises into place; the list is never
// rebuilt, and while the reader is at the end, the newest row stays in view. Takes the thread's rows
// (AutomationThread's list) and says what the user asked for.
ListView {
    id: list
    property bool typing: false
    // Every draft card shows its saved look at once.
    property bool saved: false
    property bool compact: false
    property var starters: []
    readonly property real side: compact ? 16 : 28
    readonly property real columnWidth: Math.max(0, Math.min(720, width - 2 * side))
    readonly property bool welcomeShown: count === 0 && !typing
    // The reader is at the end: the bottom stays in view as the conversation grows or resizes.
    property bool pinned: true

    signal send(string text)
    signal openRun(int index)
    signal editDraft()
    signal saveDraft(int index)

    clip: true
    spacing: 20
    topMargin: 28
    bottomMargin: 28
    cacheBuffer: 600
    boundsBehavior: Flickable.StopAtBounds
    ScrollIndicator.vertical: ScrollIndicator {}

    function keepEnd() { if (pinned) Qt.callLater(positionViewAtEnd) }
    onMovementEnded: pinned = atYEnd
    onContentHeightChanged: keepEnd()
    onHeightChanged: keepEnd()
    onCountChanged: { pinned = true; keepEnd() }

    header: Item {
        width: list.width
        height: list.welcomeShown ? welcome.height + 80 : 0
        visible: list.welcomeShown
        Column {
            id: welcome
            objectName: "threadWelcome"
            x: (list.width - width) / 2
            y: 80
            width: list.columnWidth
            spacing: 14
            BriselMark { anchors.horizontalCenter: parent.horizontalCenter; color: Theme.accent; markHeight: 18 }
            Text {
                width: parent.width
                text: "Tell Brisel what to ask and when. It drafts the automation, you save it, and it runs on this computer while Brisel is open."
                font.pointSize: Theme.pt(14)
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item {
                width: parent.width
                height: chips.height
                WrapRow {
                    id: chips
                    objectName: "threadStarters"
                    width: Math.min(520, parent.width)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    lineSpacing: 8
                    clampWide: true
                    Repeater {
                        model: list.starters
                        delegate: ChipStyle {
                            required property string modelData
                            text: modelData
                            onClicked: list.send(modelData)
                        }
                    }
                }
            }
        }
    }

    footer: Item {
        width: list.width
        height: list.typing ? dots.height + (list.count > 0 ? list.spacing : 0) : 0
        TypingDots {
            id: dots
            objectName: "threadTyping"
            x: (list.width - list.columnWidth) / 2
            anchors.bottom: parent.bottom
            opacity: list.typing ? 1 : 0
            // Faded out, the dots are gone: they stop pulsing.
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2); easing.type: Motion.easing(1) } }
        }
    }

    // A row fades in and rises 8 points into place by itself (a drawing offset only, so the list
    // lays it out at once); the rows a thread opens with are there from the start.
    property bool arrived: false
    Component.onCompleted: { positionViewAtEnd(); arrived = true }

    delegate: Item {
        id: row
        required property int index
        required property string kind
        required property string form
        required property string text
        required property string richText
        required property string run
        required property string line
        required property bool needsApproval
        required property string chat
        required property string draftName
        required property bool scheduled
        required property string when
        required property string firstRun
        required property string prompt
        required property string draftNote

        x: (list.width - width) / 2
        width: list.columnWidth
        height: shown.item ? shown.item.height : 0
        transform: Translate { id: rise; y: 0 }
        ListView.onAdd: if (list.arrived) arrival.restart()
        ParallelAnimation {
            id: arrival
            NumberAnimation { target: row; property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.3); easing.type: Motion.easing(1) }
            NumberAnimation { target: rise; property: "y"; from: 8; to: 0; duration: Motion.duration(0.3); easing.type: Motion.easing(1) }
        }

        Loader {
            id: shown
            width: row.width
            sourceComponent: row.kind === "run" ? runEntry : row.kind === "draft" ? draftCard : message
        }
        Component {
            id: message
            MessageView {
                width: row.width
                index: row.index
                form: row.form
                text: row.text
                richText: row.richText
                paragraphs: row.richText.length > 0 ? [row.richText] : []
                status: ""
                showSteps: false
                stepsLabel: ""
                tools: []
                attachment: null
                card: null
                blocks: []
                actions: []
                run: ""
                proof: null
                moneyLine: null
            }
        }
        Component {
            id: runEntry
            RunEntry {
                objectName: "runEntry"
                width: row.width
                values: ({ run: row.run, line: row.line, needsApproval: row.needsApproval, chat: row.chat })
                onOpenChat: list.openRun(row.index)
                onChatGone: list.openRun(row.index)
            }
        }
        Component {
            id: draftCard
            DraftCard {
                objectName: "draftCard"
                width: row.width
                saved: list.saved
                values: ({ draftName: row.draftName, scheduled: row.scheduled, when: row.when,
                           firstRun: row.firstRun, prompt: row.prompt, draftNote: row.draftNote })
                onEdit: list.editDraft()
                onSave: list.saveDraft(row.index)
            }
        }
    }
}
