import QtQuick
import Brisel

// The review of one money move before it is performed: its kind and title, its facts, warnings and
// hazard checks, and Cancel and Approve. Approve runs the move's own operation (the wallet asks for
// its password there); while it signs, and after it succeeded, the sheet cannot be closed. Once the
// move is on the network and waits for its block, the sheet says so and can be closed. A success
// shows for a moment and is then handed to the app model, which closes the sheet. The state lives in
// ApprovalReview; this lays it out.
Rectangle {
    id: sheet
    // The app: its model holds the approval; its toasts, raised while the sheet shows, are drawn
    // inside it, over its footer.
    property AppRoot app: null
    readonly property alias review: review
    // The checks are revealed the moment the sheet shows; only the gallery holds that back.
    property bool autoScan: true
    signal dismissed()

    width: 420
    // The body scrolls once the sheet would be taller than the window leaves room for; Cancel and
    // Approve (or the result) stay under it, on screen.
    readonly property real maximumHeight: parent ? Math.max(240, parent.height - 48) : 640
    implicitHeight: 24 + body.implicitHeight + 18 + foot.implicitHeight + 24
    height: Math.min(implicitHeight, maximumHeight)
    radius: 14
    color: Qt.rgba(248 / 255, 246 / 255, 242 / 255, 1)
    clip: true

    ApprovalReview {
        id: review
        app: sheet.app ? sheet.app.model : null
        onClosed: sheet.dismissed()
        // The password prompt took the keyboard while the move was signed; once the move is on the
        // network the sheet has it back, so that Escape closes it at once.
        onStateChanged: if (phase === "confirming" && sheet.visible) sheet.forceActiveFocus()
    }
    Component.onCompleted: if (autoScan) review.scan()

    // The sheets' paper: lighter at the very top. The wash keeps the card's rounded corners.
    Rectangle {
        width: parent.width
        height: parent.height * 0.12
        radius: sheet.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.7) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
        }
    }

    Keys.onReturnPressed: if (review.canApprove) review.approve()
    Keys.onEscapePressed: review.close()

    ThinScrollView {
        id: scroller
        objectName: "approvalBody"
        y: 24
        width: sheet.width
        height: sheet.height - 24 - 18 - foot.implicitHeight - 24
        flickable.interactive: flickable.contentHeight > flickable.height
        flickable.boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: 24
            width: sheet.width - 48
            spacing: 18

            // Header: the kind and the title, and the round close button.
            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, 26)
                Column {
                    id: heading
                    width: parent.width - 40
                    spacing: 3
                    Text { width: parent.width; text: review.kind; textFormat: Text.PlainText; font.pointSize: Theme.pt(12); color: Theme.muted; wrapMode: Text.Wrap }
                    Text { width: parent.width; text: review.title; textFormat: Text.PlainText; font.pointSize: Theme.pt(19); font.weight: Font.DemiBold; color: Theme.text; wrapMode: Text.Wrap }
                }
                Rectangle {
                    objectName: "closeButton"
                    anchors.right: parent.right
                    width: 26
                    height: 26
                    radius: 13
                    color: Theme.hover
                    opacity: review.locked ? 0.4 : 1
                    Accessible.name: "Close"
                    Icon { anchors.centerIn: parent; name: "xmark"; size: 14; color: Theme.muted; font.weight: Font.DemiBold }
                    ClickArea { anchors.fill: parent; enabled: !review.locked; cursorShape: Qt.ArrowCursor; onActivated: review.close() }
                }
            }

            // The facts of the move.
            Rectangle {
                objectName: "linesBox"
                width: parent.width
                height: lines.implicitHeight + 28
                radius: 12
                color: Theme.subtle
                border.width: 1
                border.color: Theme.border
                Column {
                    id: lines
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 9
                    Repeater {
                        model: review.lines
                        delegate: Item {
                            required property var modelData
                            property bool full: modelData.short.length === 0
                            width: lines.width
                            height: Math.max(label.implicitHeight, value.implicitHeight)
                            Text {
                                id: label
                                text: modelData.label
                                textFormat: Text.PlainText
                                font.pointSize: Theme.pt(13.5)
                                color: Theme.muted
                            }
                            Text {
                                id: value
                                anchors.right: parent.right
                                width: Math.min(implicitWidth, parent.width - label.implicitWidth - 12)
                                horizontalAlignment: Text.AlignRight
                                text: parent.full ? modelData.value : modelData.short
                                textFormat: Text.PlainText
                                font.pointSize: Theme.pt(13.5)
                                color: Theme.text
                                // Words wrap whole (a long message); an address breaks anywhere.
                                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                // An address starts short; a tap shows it in full and back.
                                TapHandler { enabled: modelData.short.length > 0; onTapped: parent.parent.full = !parent.parent.full }
                            }
                        }
                    }
                }
            }

            // Warnings, in amber.
            Rectangle {
                objectName: "warnings"
                visible: review.warnings.length > 0
                width: parent.width
                height: warningColumn.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.08)
                Column {
                    id: warningColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 7
                    Repeater {
                        model: review.warnings
                        delegate: Row {
                            required property string modelData
                            width: warningColumn.width
                            spacing: 6
                            Icon { name: "exclamationmark.triangle.fill"; size: 14; color: Theme.amber }
                            Text {
                                width: parent.width - 20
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

            // The hazard scan.
            Column {
                id: hazardScan
                objectName: "hazardScan"
                visible: review.checks.length > 0
                width: parent.width
                spacing: 9
                Item {
                    width: parent.width
                    height: scanTitle.implicitHeight
                    Row {
                        id: scanTitle
                        spacing: 6
                        Icon { name: "checkmark.shield"; size: 15; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: "Hazard scan"; font.pointSize: Theme.pt(13); font.weight: Font.Medium; color: Theme.text }
                    }
                    Text {
                        objectName: "scanCounter"
                        anchors.right: parent.right
                        text: review.passed + "/" + review.checks.length
                        font.pointSize: Theme.pt(12)
                        color: Theme.hint
                    }
                }
                Repeater {
                    model: review.checks
                    delegate: Row {
                        required property string modelData
                        required property int index
                        readonly property bool passed: index < review.passed
                        width: parent.width
                        spacing: 9
                        Item {
                            width: 15
                            height: 15
                            anchors.verticalCenter: parent.verticalCenter
                            Icon {
                                anchors.centerIn: parent
                                name: "checkmark.circle.fill"
                                size: 17
                                color: Theme.green
                                visible: opacity > 0
                                opacity: passed ? 1 : 0
                                scale: passed ? 1 : 0.00001
                                Behavior on scale { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
                                Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5) } }
                            }
                            Spinner {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                visible: !passed && index === review.passed && review.phase === "scanning"
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: !passed && !(index === review.passed && review.phase === "scanning")
                                radius: 7.5
                                color: "transparent"
                                border.width: 1.5
                                border.color: Theme.border
                            }
                        }
                        Text {
                            // A long check wraps inside the sheet.
                            width: hazardScan.width - 24
                            text: modelData
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13)
                            color: passed ? Theme.text : Theme.faint
                            wrapMode: Text.Wrap
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }

            // The notice, in red.
            Text {
                objectName: "failure"
                visible: review.failure.length > 0
                width: parent.width
                text: review.failure
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.red
                wrapMode: Text.Wrap
            }
        }
    }

    Column {
        id: foot
        x: 24
        y: sheet.height - 24 - implicitHeight
        width: sheet.width - 48
        spacing: 18

        // The buttons, or the result once the move was performed.
        Row {
            objectName: "buttonsRow"
            visible: !resultBlock.visible
            width: parent.width
            spacing: 10
            SheetButton {
                objectName: "cancelButton"
                width: (parent.width - 10) / 2
                text: "Cancel"
                enabled: !review.locked
                onClicked: review.close()
            }
            SheetButton {
                objectName: "approveButton"
                width: (parent.width - 10) / 2
                primary: true
                busy: review.phase === "signing"
                // The wallet password opens it: a lock, not a fingerprint.
                symbol: "lock"
                text: review.phase === "signing" ? "Signing" : "Approve"
                enabled: review.canApprove
                onClicked: review.approve()
            }
        }

        Column {
            id: resultBlock
            objectName: "resultBlock"
            visible: review.phase === "done" || review.phase === "confirming"
            width: parent.width
            topPadding: 6
            bottomPadding: 6
            spacing: 4
            opacity: visible ? 1 : 0
            scale: visible ? 1 : 0.96
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.3) } }
            Behavior on scale { NumberAnimation { duration: Motion.duration(0.3); easing.type: Easing.OutCubic } }
            Row {
                visible: review.outcome === "success"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Icon { name: "checkmark.circle.fill"; size: 17; color: Theme.green; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "resultTitle"
                    text: review.success
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(14)
                    font.weight: Font.Medium
                    color: Theme.green
                }
            }
            // A move that reached the chain without a plain success: what happened, with its hash.
            Row {
                visible: review.outcome !== "success"
                width: parent.width
                spacing: 6
                readonly property color tint: review.outcome === "pending" ? Theme.amber : Theme.red
                Icon {
                    name: review.outcome === "pending" ? "clock" : "exclamationmark.triangle.fill"
                    size: 17
                    color: parent.tint
                }
                TextEdit {
                    objectName: "outcomeText"
                    width: parent.width - 23
                    text: review.outcomeText
                    textFormat: TextEdit.PlainText
                    font.pointSize: Theme.pt(13)
                    color: parent.tint
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    readOnly: true
                    selectByMouse: true
                }
            }
            TextEdit {
                objectName: "resultLine"
                visible: review.outcome === "success" && review.resultLine.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: review.resultLine
                textFormat: TextEdit.PlainText
                font.family: review.resultIsHash ? "monospace" : ""
                font.pointSize: Theme.pt(review.resultIsHash ? 12 : 12.5)
                color: Theme.muted
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
            }
        }
    }

    SheetToasts {
        objectName: "sheetToasts"
        app: sheet.app
    }
}
