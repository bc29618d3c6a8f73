import QtQuick
import QtQuick.Layouts
import Brisel

// The status of one VESK Intents swap, by its deposit address: the headline, the timeline, the
// details, the last error, the explorer page, and its foot: hide or remove it, and close. The root
// shows it while the tracker's focus names the swap; closing it clears the focus.
SheetChrome {
    id: sheet
    objectName: "intentsStatusSheet"
    property string depositAddress: ""
    readonly property alias state: status
    signal closed()

    width: 460
    title: status.title
    subtitle: status.subtitle
    onDismiss: status.dismiss()

    IntentsStatusState {
        id: status
        objectName: "intentsStatusState"
        activity: sheet.app ? sheet.app.intents : null
        toasts: sheet.app ? sheet.app.toasts : null
        depositAddress: sheet.depositAddress
        active: sheet.visible
        onDismissed: sheet.closed()
    }

    IntentsProgress {
        objectName: "statusProgress"
        width: parent.width
        steps: status.timeline.steps
        note: status.timeline.note
        onLinkOpened: (url) => Qt.openUrlExternally(url)
    }
    DetailLines {
        objectName: "statusLines"
        width: parent.width
        lines: status.lines
        monoKeys: ["Deposit address"]
    }
    Text {
        objectName: "statusError"
        visible: status.errorText.length > 0
        width: parent.width
        text: status.errorText
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
    }
    PressStyle {
        objectName: "statusExplorer"
        visible: status.explorer.length > 0
        onClicked: Qt.openUrlExternally(status.explorer)
        contentItem: Row {
            spacing: 6
            Icon { name: "safari"; size: 13.5; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Open in VESK Intents Explorer"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(13.5)
                font.weight: Font.Medium
                color: Theme.text
            }
        }
    }
    Text {
        objectName: "statusPendingNote"
        visible: status.pending
        width: parent.width
        text: status.pendingNote
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    foot: [
        WideButton {
            objectName: "statusPrimary"
            Layout.fillWidth: true
            kind: "plain"
            text: status.primaryText
            onClicked: status.primary()
        },
        WideButton {
            objectName: "statusSecondary"
            Layout.fillWidth: true
            kind: "black"
            text: status.secondaryText
            onClicked: status.dismiss()
        }
    ]
}
