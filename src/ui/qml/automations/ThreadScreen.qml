import QtQuick
import QtQuick.Layouts
import Brisel

// The editor of one automation, in place of the Automations list: the header bar, a hairline, the
// conversation and a composer for the next sentence. Ctrl+[ goes back; Ctrl+R runs a saved
// automation now, unless the scheduler is running it. The thread (AutomationThread) holds the state
// and answers; what leaves the editor goes to the page as intents.
Item {
    id: screen
    // The app, for the composer and the rename question.
    property AppRoot app: null
    property AutomationThread thread: null
    property bool running: false
    property bool compact: false
    property var starters: []
    readonly property bool saved: thread !== null && thread.saved
    readonly property alias conversation: conversation
    readonly property alias composer: composer
    readonly property alias renameQuestion: rename

    signal back()
    signal runNow(string name)
    signal toggle(string name)
    signal remove(string name)

    Shortcut {
        sequence: "Ctrl+["
        enabled: !FocusFence.covered
        onActivated: screen.back()
    }
    Shortcut {
        sequence: "Ctrl+R"
        enabled: screen.saved && !screen.running && !FocusFence.covered
        onActivated: screen.runNow(screen.thread.name)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ThreadHeader {
            id: header
            objectName: "threadHeader"
            Layout.fillWidth: true
            compact: screen.compact
            saved: screen.saved
            title: screen.thread ? screen.thread.title : ""
            scheduleLine: screen.thread ? screen.thread.scheduleLine : ""
            scheduled: screen.thread !== null && screen.thread.scheduled
            on: screen.thread !== null && screen.thread.on
            running: screen.running
            onBack: screen.back()
            onRunNow: screen.runNow(screen.thread.name)
            onRename: rename.ask()
            onToggle: screen.toggle(screen.thread.name)
            onRemove: screen.remove(screen.thread.name)
        }
        Hairline {}
        ThreadConversation {
            id: conversation
            objectName: "conversation"
            Layout.fillWidth: true
            Layout.fillHeight: true
            compact: screen.compact
            model: screen.thread ? screen.thread.list : null
            typing: screen.thread !== null && screen.thread.typing
            saved: screen.saved
            starters: screen.starters
            onSend: (text) => screen.thread.sendText(text)
            onOpenRun: (index) => screen.thread.openRunAt(index)
            onEditDraft: screen.thread.editDraft()
            onSaveDraft: (index) => screen.thread.saveDraftAt(index)
        }
        Composer {
            id: composer
            objectName: "threadComposer"
            app: screen.app
            compact: screen.compact
            ownSend: true
            placeholder: screen.thread ? screen.thread.placeholder : ""
            projectPicker: false
            minLines: 1
            autoFocus: true
            Layout.fillWidth: true
            Layout.maximumWidth: 720
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: screen.compact ? 8 : 20
            Layout.leftMargin: screen.compact ? 12 : 28
            Layout.rightMargin: screen.compact ? 12 : 28
            // Only the text: the thread works on sentences, not on files.
            onSent: (text, file) => screen.thread.sendText(text)
        }
    }

    RenameAutomation {
        id: rename
        app: screen.app
        thread: screen.thread
        name: screen.thread ? screen.thread.name : ""
        onVisibleChanged: if (screen.thread) screen.thread.renaming = visible
    }
}
