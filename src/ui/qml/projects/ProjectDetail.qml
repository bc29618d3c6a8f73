import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brisel

// One open project: back to the list (Ctrl+[), its name and its options (rename, delete); a composer
// whose every send begins a new chat in the project; and the tabs of its chats, its instructions and
// its files. Each change of tab builds the tab's view afresh. A pending tab request for one of the
// three tabs is taken when the detail shows; any other stays for its own page.
ScrollPage {
    id: detail
    property AppRoot app: null
    property ProjectsPageState projects: null
    readonly property string name: projects ? projects.open : ""
    property string tab: "chats"
    readonly property Item tabView: tabLoader.item
    readonly property alias actions: actions
    readonly property alias chatQuestion: chatQuestion
    // The chat whose deletion waits for an answer: {id, title}, or null.
    property var confirmDelete: null

    maxWidth: 760

    function back() { if (projects) projects.back() }
    Component.onCompleted: if (projects) tab = projects.takeTab(tab)

    Shortcut {
        sequence: "Ctrl+["
        enabled: detail.visible && !FocusFence.covered
        onActivated: detail.back()
    }
    ProjectActions {
        id: actions
        app: detail.app
        project: detail.name
    }

    Column {
        width: detail.column.width
        RowLayout {
            x: -8
            width: parent.width + 8
            spacing: 8
            ToolStyle {
                objectName: "backButton"
                Accessible.name: "All projects"
                contentItem: Item {
                    implicitWidth: 32
                    implicitHeight: 32
                    Icon {
                        anchors.centerIn: parent
                        name: "arrow.left"
                        size: 15
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                }
                onClicked: detail.back()
                Tip { text: "All projects"; visible: parent.hovered }
            }
            Text {
                objectName: "projectTitle"
                Layout.fillWidth: true
                text: detail.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pointSize: Theme.pt(24)
                font.weight: Font.DemiBold
                font.letterSpacing: -0.4
                color: Theme.text
            }
            ToolStyle {
                id: more
                objectName: "projectOptions"
                Accessible.name: "Project options"
                contentItem: Item {
                    implicitWidth: 32
                    implicitHeight: 32
                    Icon {
                        anchors.centerIn: parent
                        name: "ellipsis"
                        size: 14
                        font.weight: Font.DemiBold
                        color: Theme.muted
                    }
                }
                onClicked: menu.popup(more, 0, more.height + 4)
                Tip { text: "Project options"; visible: parent.hovered }
            }
        }
        PopupMenu {
            id: menu
            objectName: "projectMenu"
            PopupMenuItem { text: "Rename"; symbol: "pencil"; onTriggered: actions.rename() }
            PopupMenuItem { text: "Delete project"; symbol: "trash"; destructive: true; onTriggered: actions.remove() }
        }
        Item { width: 1; height: 16 }
        Composer {
            id: composer
            objectName: "projectComposer"
            width: parent.width
            app: detail.app
            compact: detail.compact
            newChatProject: detail.name
            placeholder: "Start a chat in " + NameRules.inSentence(detail.name)
            projectPicker: false
            minLines: 2
            autoFocus: false
        }
        Item { width: 1; height: 22 }
        PageTabs {
            id: tabs
            objectName: "projectTabs"
            width: parent.width
            tabs: [["chats", detail.projects ? detail.projects.chatsTitle : "Chats 0"], ["instructions", "Instructions"], ["files", "Files"]]
            selection: detail.tab
            onSelectionChanged: if (selection !== detail.tab) detail.tab = selection
        }
        Item { width: 1; height: 20 }
        Loader {
            id: tabLoader
            objectName: "tabContent"
            width: parent.width
            // The tab's value is the view's identity: a change builds the new tab's view afresh.
            property string shown: detail.tab
            onShownChanged: { active = false; active = true; fade.restart() }
            sourceComponent: detail.tab === "instructions" ? instructions : detail.tab === "files" ? files : chatList
            NumberAnimation { id: fade; target: tabLoader; property: "opacity"; from: 0; to: 1; duration: Motion.duration(0.2); easing.type: Motion.easing(1) }
        }
    }

    Component {
        id: chatList
        Column {
            objectName: "chatList"
            width: tabLoader.width
            Text {
                objectName: "noChats"
                visible: rows.count === 0
                width: parent.width
                topPadding: 8
                bottomPadding: 8
                text: "No chats yet. Start one above and it will show up here."
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(13)
                color: Theme.muted
            }
            Repeater {
                id: rows
                model: detail.projects ? detail.projects.chats : null
                delegate: Column {
                    id: entry
                    required property var model
                    width: parent ? parent.width : 0
                    ListButton {
                        objectName: "chatRow"
                        width: entry.width
                        symbol: "bubble.left"
                        title: entry.model.title
                        subtitle: entry.model.when
                        onClicked: if (detail.app) detail.app.model.openChat(entry.model.id)
                        ContextMenuArea { menu: rowMenu }
                        PopupMenu {
                            id: rowMenu
                            objectName: "chatMenu"
                            PopupMenuItem {
                                text: "Delete"
                                symbol: "trash"
                                destructive: true
                                onTriggered: detail.askDelete(entry.model.id, entry.model.title)
                            }
                        }
                    }
                    Hairline {}
                }
            }
        }
    }
    Component {
        id: instructions
        ProjectInstructions {
            width: tabLoader.width
            name: detail.name
            held: detail.projects ? detail.projects.hasInstructions : false
            shown: detail.projects ? detail.projects.shownInstructions : ""
            current: detail.projects ? detail.projects.currentInstructions : ""
            onSave: (text) => detail.projects.saveInstructions(text)
        }
    }
    Component {
        id: files
        ProjectFiles {
            id: filesTab
            width: tabLoader.width
            header: detail.projects ? detail.projects.filesHeaderText(filesTab.list.count) : ""
            app: detail.app
            project: detail.name
            onPicked: (urls) => detail.projects.importFiles(urls)
        }
    }

    function askDelete(id, title) {
        confirmDelete = { id: id, title: title }
        chatQuestion.open()
    }
    Popup {
        id: chatQuestion
        objectName: "deleteChat"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: 300
        modal: true
        focus: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: detail.confirmDelete = null
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }
        contentItem: ColumnLayout {
            spacing: 8
            Text {
                text: "Delete this chat?"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "deleteMessage"
                Layout.fillWidth: true
                text: detail.confirmDelete ? detail.projects.deleteMessage(detail.confirmDelete.title) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.muted
            }
            RowLayout {
                Layout.topMargin: 10
                spacing: 8
                Item { Layout.fillWidth: true }
                OutlineButton {
                    objectName: "cancelDelete"
                    text: "Cancel"
                    onClicked: chatQuestion.close()
                }
                DestructiveButton {
                    objectName: "confirmDelete"
                    text: "Delete"
                    onClicked: {
                        const id = detail.confirmDelete ? detail.confirmDelete.id : ""
                        chatQuestion.close()
                        if (id.length > 0 && detail.app) detail.app.model.deleteChat(id)
                    }
                }
            }
        }
    }
}
