import QtQuick
import Brisel

// The Automations page's list: the title with "New", a describe field, the four starters, then one
// row per saved automation (or a note while there are none) and a footer on how runs work. Takes the
// rows (AutomationsViewModel's rows) and says what the user asked for.
Column {
    id: list
    // The app, for the describe field's composer.
    property AppRoot app: null
    property var rows: null
    property int count: 0
    property var starters: []
    property bool compact: false

    signal create()
    signal describe(string text)
    signal start(string text)
    signal open(string name)
    signal run(string name)
    signal toggle(string name)
    signal rename(string name)
    signal remove(string name)

    Item {
        width: list.width
        height: Math.max(titles.implicitHeight, newButton.implicitHeight)
        Column {
            id: titles
            width: parent.width - newButton.width - 16
            spacing: 2
            Text {
                text: "Automations"
                font.pointSize: Theme.pt(26)
                font.weight: Font.DemiBold
                font.letterSpacing: -0.4
                color: Theme.text
            }
            Text {
                width: parent.width
                text: "Runs on this computer while Brisel is open."
                font.pointSize: Theme.pt(13)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        BlackButton {
            id: newButton
            objectName: "newAutomation"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "New"
            symbol: "plus"
            onClicked: list.create()
        }
    }
    Item { width: 1; height: 20 }
    Composer {
        id: describeField
        objectName: "describeField"
        width: list.width
        app: list.app
        compact: list.compact
        ownSend: true
        placeholder: "Describe an automation"
        projectPicker: false
        minLines: 1
        autoFocus: false
        // Only the sentence opens an editor; an attached file is not used.
        onSent: (text, file) => list.describe(text)
    }
    Item { width: 1; height: 12 }
    WrapRow {
        objectName: "starters"
        width: list.width
        spacing: 8
        lineSpacing: 8
        clampWide: true
        Repeater {
            model: list.starters
            delegate: ChipStyle {
                required property string modelData
                text: modelData
                onClicked: list.start(modelData)
            }
        }
    }
    Item { width: 1; height: 26 }
    Hairline {}
    EmptyNote {
        objectName: "emptyNote"
        visible: list.count === 0
        text: "No automations yet. Describe one above or pick a starter."
    }
    Repeater {
        model: list.rows
        delegate: Column {
            id: entry
            required property var model
            width: list.width
            AutomationRow {
                objectName: "automationRow"
                width: entry.width
                compact: list.compact
                values: ({ name: entry.model.name, symbol: entry.model.symbol, scheduled: entry.model.scheduled,
                           subtitle: entry.model.subtitle, on: entry.model.on, toggleTip: entry.model.toggleTip,
                           nextLine: entry.model.nextLine, lastLine: entry.model.lastLine,
                           running: entry.model.running })
                onOpen: list.open(entry.model.name)
                onRun: list.run(entry.model.name)
                onToggle: list.toggle(entry.model.name)
                onRename: list.rename(entry.model.name)
                onRemove: list.remove(entry.model.name)
            }
            Hairline {}
        }
    }
    Text {
        objectName: "automationsFooter"
        width: list.width
        topPadding: 14
        text: "Each run is a new chat. If Brisel is closed at the time, you get a reminder, and it runs when you open Brisel. Anything that moves money waits for your approval."
        font.pointSize: Theme.pt(12)
        color: Theme.hint
        wrapMode: Text.Wrap
    }
}
