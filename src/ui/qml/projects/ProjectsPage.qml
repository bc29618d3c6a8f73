import QtQuick
import QtQuick.Templates as T
import Brisel

// The Projects route: the grid of project tiles under the header and its "New" button (Ctrl+Shift+N),
// with the empty block above it while there is no project; or, while the model's open project names
// one that exists, that project's detail in its place. The detail slides in from 16 points to the
// right as it fades in; the list fades. "New" and "New project" bring up the new-project sheet.
Item {
    id: page
    property AppRoot app: null
    property bool compact: false
    readonly property string route: "projects"
    readonly property string title: Ui.routeTitle(route)
    readonly property alias state: pageState
    readonly property bool detailShown: pageState.open.length > 0
    readonly property alias list: scroll
    readonly property Item detailView: detailLoader.item
    // The new-project sheet is up.
    property bool creating: false

    objectName: "projectsPage"

    ProjectsPageState {
        id: pageState
        model: page.app ? page.app.model : null
        library: page.app ? page.app.library : null
    }

    Shortcut {
        sequence: "Ctrl+Shift+N"
        enabled: page.visible && !page.detailShown && !page.creating && !FocusFence.covered
        onActivated: page.creating = true
    }

    ScrollPage {
        id: scroll
        objectName: "projectList"
        anchors.fill: parent
        maxWidth: 1040
        compact: page.compact
        visible: opacity > 0
        opacity: page.detailShown ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.3); easing.type: Motion.easing(1) } }

        Column {
            width: scroll.column.width
            spacing: 22
            // The title and "New" share the first text baseline.
            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, newButton.y + newButton.implicitHeight)
                Text {
                    id: heading
                    text: "Projects"
                    font.pointSize: Theme.pt(26)
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.4
                    color: Theme.text
                }
                FontMetrics { id: buttonFont; font: newButton.font }
                BlackButton {
                    id: newButton
                    objectName: "newProject"
                    anchors.right: parent.right
                    y: Math.max(0, heading.baselineOffset - newButton.topPadding - buttonFont.ascent)
                    text: "New"
                    symbol: "plus"
                    onClicked: page.creating = true
                }
            }
            EmptyState {
                objectName: "projectsEmpty"
                visible: pageState.empty
                symbol: "folder"
                title: "No projects yet"
                text: "A project keeps its own chats, files and instructions together."
                BlackButton {
                    objectName: "emptyNewProject"
                    text: "New project"
                    symbol: "plus"
                    onClicked: page.creating = true
                }
            }
            Grid {
                id: grid
                objectName: "projectGrid"
                width: parent.width
                readonly property real minimum: page.compact ? 280 : 230
                columns: pageState.columns(width, minimum, 14)
                readonly property real tileWidth: (width - (columns - 1) * 14) / columns
                columnSpacing: 14
                rowSpacing: 14
                Repeater {
                    model: pageState.tiles
                    delegate: ProjectTile {
                        required property var model
                        width: grid.tileWidth
                        app: page.app
                        name: model.name
                        symbol: model.symbol
                        desc: model.desc
                        chats: model.chats
                        onOpen: pageState.openProject(model.name)
                    }
                }
            }
        }
    }

    // Each project's detail is its own: another project (or a renamed one) builds a fresh one.
    Loader {
        id: detailLoader
        anchors.fill: parent
        active: false
        sourceComponent: ProjectDetail {
            id: detailItem
            objectName: "projectDetail"
            app: page.app
            projects: pageState
            compact: page.compact
            transform: Translate { id: shift; x: 0 }
            Component.onCompleted: arrival.start()
            ParallelAnimation {
                id: arrival
                NumberAnimation { target: shift; property: "x"; from: 16; to: 0; duration: Motion.duration(0.3); easing.type: Motion.easing(1) }
                NumberAnimation { target: detailItem; property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.3); easing.type: Motion.easing(1) }
            }
        }
    }
    function follow() {
        detailLoader.active = false
        detailLoader.active = page.detailShown
    }
    Connections {
        target: pageState
        function onOpenChanged() { page.follow() }
    }
    Component.onCompleted: follow()

    T.Popup {
        id: sheet
        objectName: "newProjectPopup"
        parent: T.Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: 420
        height: Math.min(560, parent.height - 40)
        modal: true
        focus: true
        padding: 0
        visible: page.creating && page.Window.window !== null
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        onClosed: page.creating = false
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            active: page.creating
            focus: true
            sourceComponent: Component {
                NewProjectSheet {
                    app: page.app
                    onDismiss: Qt.callLater(() => { page.creating = false })
                }
            }
        }
    }
}
