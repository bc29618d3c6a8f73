import QtQuick
import Brisel

// The Automations route: the list of saved automations, or, while an editor is open, the thread of
// that automation in its place. Each new open value gets a thread screen of its own, which moves in
// from the right as it fades in; the list fades in and out.
Item {
    id: root
    property AppRoot app: null
    property bool compact: false
    readonly property string route: "automations"
    readonly property string title: Ui.routeTitle(route)
    readonly property AutomationsViewModel page: app ? app.automationsPage : null
    readonly property bool editing: page !== null && page.thread !== null
    readonly property Item screen: threadLoader.item
    readonly property alias list: scroll
    readonly property alias renameQuestion: rename

    ScrollPage {
        id: scroll
        objectName: "automationList"
        anchors.fill: parent
        maxWidth: 720
        compact: root.compact
        visible: opacity > 0
        opacity: root.editing ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.3); easing.type: Motion.easing(1) } }

        AutomationList {
            width: scroll.column.width
            app: root.app
            compact: root.compact
            rows: root.page ? root.page.rows : null
            count: root.page ? root.page.count : 0
            starters: root.page ? root.page.starters : []
            onCreate: root.page.openNew("")
            onDescribe: (text) => root.page.describe(text)
            onStart: (text) => root.page.openNew(text)
            onOpen: (name) => root.page.openAutomation(name)
            onRun: (name) => root.app.model.runAutomation(name)
            onToggle: (name) => root.app.model.toggleAutomation(name)
            onRename: (name) => { rename.name = name; rename.ask() }
            onRemove: (name) => root.app.model.deleteAutomation(name)
        }
    }

    // A different thread is a different editor: its screen is built afresh.
    Loader {
        id: threadLoader
        anchors.fill: parent
        active: false
        sourceComponent: ThreadScreen {
            id: screenItem
            objectName: "threadScreen"
            app: root.app
            thread: root.page.thread
            running: root.page.thread !== null && root.page.running.length > 0 && root.page.running === root.page.thread.name
            compact: root.compact
            starters: root.page.starters
            onBack: root.page.close()
            onRunNow: (name) => root.app.model.runAutomation(name)
            onToggle: (name) => root.app.model.toggleAutomation(name)
            onRemove: (name) => root.app.model.deleteAutomation(name)
            transform: Translate { id: shift; x: 0 }
            Component.onCompleted: arrival.start()
            ParallelAnimation {
                id: arrival
                NumberAnimation { target: shift; property: "x"; from: 16; to: 0; duration: Motion.duration(0.3); easing.type: Motion.easing(1) }
                NumberAnimation { target: screenItem; property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.3); easing.type: Motion.easing(1) }
            }
        }
    }
    function follow() {
        threadLoader.active = false
        threadLoader.active = editing
    }
    Connections {
        target: root.page
        function onThreadChanged() { root.follow() }
    }
    Component.onCompleted: follow()

    RenameAutomation {
        id: rename
        app: root.app
    }
}
