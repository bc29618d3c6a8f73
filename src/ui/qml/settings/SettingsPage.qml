import QtQuick
import Brisel

// The settings route: for now only the three panes that are built, each on a tab of its own (the
// on-device models, the long-term memory and Private Cloud). A tab asked for when the page was
// opened (such as "cloud" from the chat's mode menu) is shown first.
Page {
    id: page
    property AppRoot app: null
    readonly property AppModel model: app ? app.model : null
    readonly property var tabValues: ["models", "memory", "cloud"]

    title: Ui.routeTitle("settings")
    tabs: [["models", "Models"], ["memory", "Memory"], ["cloud", "Cloud"]]
    tab: "models"

    // Takes a request for one of its tabs; a request for a tab it doesn't have yet stays.
    function takeRequest() {
        if (!model || tabValues.indexOf(model.tabRequest) < 0) return
        const asked = model.takeTabRequest()
        if (tab !== asked) tab = asked
    }
    Component.onCompleted: takeRequest()
    Connections {
        target: page.model
        function onTabRequestChanged() { page.takeRequest() }
    }

    // The page builds the body again for each tab, so only the shown pane exists (and a pane that
    // checks something when it comes on screen does so when its tab is chosen).
    body: Item {
        implicitHeight: pane.item ? pane.item.implicitHeight : 0
        Loader {
            id: pane
            width: Math.min(620, parent.width)
            // Built once the page has its width: the model list's layout, sized from nothing at
            // first, would keep the rows it laid out at no width.
            active: parent.width > 0
            sourceComponent: page.tab === "memory" ? memoryPane : page.tab === "cloud" ? cloudPane : modelsPane
        }
    }

    Component {
        id: modelsPane
        Column {
            objectName: "settingsModels"
            spacing: 14
            Text {
                width: parent.width
                text: "Brisel runs on this device. Nothing you type leaves it."
                font.pointSize: Theme.pt(13)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            // Without a user service manager in the session nothing keeps a reminder for later.
            Text {
                objectName: "remindersOnlyWhileOpen"
                visible: !!page.model && !page.model.remindersWhileClosed
                width: parent.width
                text: "Automation reminders show only while Brisel is open: this session has no user service manager to keep them."
                font.pointSize: Theme.pt(13)
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            ModelSheet {
                embedded: true
                width: parent.width
                app: page.app
            }
        }
    }
    Component {
        id: memoryPane
        MemoryEditor {
            objectName: "settingsMemory"
            app: page.app
        }
    }
    Component {
        id: cloudPane
        CloudSettings {
            objectName: "settingsCloud"
            app: page.app
        }
    }
}
