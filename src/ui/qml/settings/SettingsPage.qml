import QtQuick
import Brisel

// The settings route: seven tabs (profile, safety, memory, the on-device models, Private Cloud, the
// connected sites and the home cards), starting on the profile. A tab asked for when the page was
// opened (such as "cloud" from the chat's mode menu) is shown first; a request that names no tab
// stays for whoever it was meant for.
Page {
    id: page
    property AppRoot app: null
    readonly property string route: "settings"
    readonly property AppModel model: app ? app.model : null

    title: Ui.routeTitle("settings")
    tabs: rules.tabs
    tab: "profile"

    SettingsPageState { id: rules }

    // Takes a request for one of its tabs; a request for a tab it doesn't have stays.
    function takeRequest() {
        if (!model || !rules.isTab(model.tabRequest)) return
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
            readonly property string shown: rules.pane(page.tab)
            sourceComponent: shown === "memory" ? memoryPane
                           : shown === "cloud" ? cloudPane
                           : shown === "models" ? modelsPane
                           : shown === "safety" ? safetyPane
                           : shown === "sites" ? sitesPane
                           : shown === "home" ? homePane
                           : profilePane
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
        id: profilePane
        ProfileSettings { app: page.app }
    }
    Component {
        id: safetyPane
        SafetyPane { app: page.app }
    }
    Component {
        id: homePane
        HomeCardsPane {
            app: page.app
            onSwitched: (which, on) => page.app.toasts.show(rules.switchToast(which, on))
        }
    }
    Component {
        id: sitesPane
        ConnectedSitesPane { app: page.app }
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
