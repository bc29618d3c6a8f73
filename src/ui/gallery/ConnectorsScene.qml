import QtQuick
import QtQuick.Layouts
import Brisel

// The Connectors page's views with plain values: the apps tab ("apps", with `servers` and
// `access`), every calendar control ("calendar"), the add sheet ("add": idle, busy or with an
// error), the server sheet ("server": its list in `status`), and the runner ("runner").
Rectangle {
    id: scene
    property AppRoot app: null
    property string view: "apps"
    property int access: 0
    property var servers: []
    property string url
    property bool busy: false
    property string error
    property string status: "listed"
    property string note
    property var tools: []
    property var params: []
    property bool canRun: true
    property bool hasOutput: false
    property string output
    property bool failed: false
    color: view === "apps" || view === "calendar" ? Theme.bg : "#E6E6E4"

    AppsTab {
        visible: scene.view === "apps"
        x: 32
        y: 28
        width: scene.width - 64
        access: scene.access
        servers: scene.servers
    }
    Column {
        visible: scene.view === "calendar"
        x: 32
        y: 20
        width: scene.width - 64
        CalendarRow { width: parent.width; access: 0 }
        CalendarRow { width: parent.width; access: 1 }
        CalendarRow { width: parent.width; access: 2 }
        CalendarRow { width: parent.width; access: 3 }
        CalendarRow { width: parent.width; access: 0; missing: true }
    }
    Loader {
        x: 20
        y: 20
        active: scene.view === "add"
        sourceComponent: SheetChrome {
            title: "Add an MCP server"
            subtitle: "Tools you can run"
            width: 460
            app: scene.app
            AddServerForm {
                width: parent.width
                url: scene.url
                error: scene.error
            }
            foot: [
                BusyButton {
                    Layout.fillWidth: true
                    text: "Add server"
                    busyText: "Connecting"
                    busy: scene.busy
                    enabled: !scene.busy && scene.url.length >= 10
                }
            ]
        }
    }
    Loader {
        x: 20
        y: 20
        active: scene.view === "server"
        sourceComponent: SheetChrome {
            title: "peer-tools"
            subtitle: "tools.example.com"
            width: 460
            app: scene.app
            ToolList {
                width: parent.width
                status: scene.status
                error: scene.error
                note: scene.note
                tools: scene.tools
            }
        }
    }
    Loader {
        x: 20
        y: 20
        active: scene.view === "runner"
        sourceComponent: SheetChrome {
            title: "peer-tools"
            subtitle: "tools.example.com"
            width: 460
            hasBack: true
            app: scene.app
            ToolRunnerForm {
                width: parent.width
                name: "echo"
                description: "Says the text again"
                hasDescription: true
                params: scene.params
                busy: scene.busy
                canRun: scene.canRun && !scene.busy
                hasOutput: scene.hasOutput
                output: scene.output
                failed: scene.failed
            }
        }
    }
}
