import QtQuick
import QtQuick.Controls.Basic as Controls
import Brisel

// The message box of a chat: the field, the attached file (or the one being read), the + menu, the
// paperclip, the send button that becomes a stop button while a reply runs, and, for the main chat,
// the project the chat is filed under, tucked under the box. Return sends and Shift+Return starts a
// new line; a typed slash command pops up its list above the box. What the composer knows and
// decides lives in ComposerState (the store).
Item {
    id: composer
    // The app: its model takes the message, its cloud status feeds the mode menu and the cloud
    // prompt, its model store the model prompt and sheet, its toasts the file dialog's failure.
    property AppRoot app: null
    property bool compact: false
    property string placeholder: "How can I help?"
    property bool projectPicker: true
    property int minLines: 1
    property bool autoFocus: true
    // A page's own composer: a send is handed to `sent` (the text as typed, the attached file or {})
    // instead of going to the chat.
    property bool ownSend: false
    // A project's composer: each send begins a new chat in this project (empty: the open chat).
    property string newChatProject: ""
    signal sent(string text, var file)
    readonly property alias store: store
    readonly property alias field: field
    readonly property bool focused: field.activeFocus
    property bool dropping: false
    readonly property bool showCommands: store.slash.length > 0 && store.matching.length > 0

    implicitHeight: column.implicitHeight
    height: implicitHeight

    ComposerState {
        id: store
        app: composer.app ? composer.app.model : null
        ownSend: composer.ownSend
        newChatProject: composer.newChatProject
        onFocusRequested: { field.forceActiveFocus(); field.cursorPosition = field.length }
        onSent: (text, file) => composer.sent(text, file)
    }

    Connections {
        target: composer.app ? composer.app.model : null
        function onFocusTickChanged() { if (composer.visible) field.forceActiveFocus() }
    }
    // A composer hidden under the welcome must not hold the keyboard: what is typed there is a name.
    Component.onCompleted: if (autoFocus && composer.visible) field.forceActiveFocus()

    // The file dialog, made when first asked for (AttachFileDialog).
    property var picker: null
    function filePicker() {
        if (!picker) {
            const dialog = Qt.createComponent("AttachFileDialog.qml")
            picker = dialog.createObject(composer, { store: store })
            if (!picker) console.warn("the file dialog could not be made:", dialog.errorString())
        }
        return picker
    }
    // Opens the file dialog where one can open; otherwise says why, rather than fail.
    function chooseFile() {
        if (Ui.canChooseFiles() && filePicker()) picker.open()
        else if (composer.app) composer.app.toasts.show("Files can’t be chosen on this computer: its file dialog is not installed.", "error")
    }

    Column {
        id: column
        width: composer.width
        spacing: 0

        // Above an empty main chat: the on-device model's prompt, or in Private Cloud mode the cloud
        // prompt, with 14 points below whichever shows.
        Item {
            id: promptSlot
            objectName: "modelPromptSlot"
            readonly property bool cloudMode: composer.app !== null && composer.app.cloud.cloudMode
            readonly property Item card: promptLoader.item
            visible: composer.projectPicker && composer.app !== null && !composer.app.model.inChat
            width: parent.width
            height: visible && card && card.implicitHeight > 0 ? card.implicitHeight + 14 : 0

            // Each prompt is read from its file when first shown.
            Loader {
                id: promptLoader
                width: parent.width
                active: promptSlot.visible
                readonly property string file: promptSlot.cloudMode ? "../cloud/CloudPrompt.qml" : "../ondevice/ModelPrompt.qml"
                onFileChanged: make()
                Component.onCompleted: make()
                function make() {
                    setSource(file, { objectName: promptSlot.cloudMode ? "cloudPrompt" : "modelPrompt", app: composer.app })
                }
            }
            Binding { target: promptLoader.item; property: "app"; value: composer.app; when: promptLoader.item !== null }
        }

        Item {
            width: parent.width
            height: box.height + (tab.visible ? tab.height - 8 : 0)

            // The project the chat is filed under, tucked under the box.
            Rectangle {
                id: tab
                objectName: "projectTab"
                visible: composer.projectPicker && !!store.project.name
                x: 10
                y: box.height - 8
                z: -1
                width: parent.width - 20
                height: tabRow.implicitHeight + 14 + 8
                color: Theme.subtle
                border.width: 1
                border.color: Theme.border
                radius: 16
                // Square top corners.
                Rectangle { x: 1; y: 0; width: parent.width - 2; height: 16; color: Theme.subtle }
                Row {
                    id: tabRow
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 7
                    Rectangle { width: 7; height: 7; radius: 3.5; color: store.project.color || "transparent"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: store.project.name || ""
                        font.pointSize: Theme.pt(12.5)
                        color: Theme.muted
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, tabRow.width - 34)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Item { width: Math.max(0, tabRow.width - x - 20); height: 1 }
                    Item {
                        objectName: "removeProject"
                        width: 20
                        height: 20
                        Icon { anchors.centerIn: parent; name: "xmark"; size: 11; color: Theme.muted; font.weight: Font.Bold }
                        ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: store.chooseProject("") }
                        Tip { visible: removeHover.hovered; text: "Remove from project" }
                        HoverHandler { id: removeHover }
                    }
                }
            }

            // A soft shadow under the box.
            Rectangle {
                x: 0
                y: 4
                width: box.width
                height: box.height
                radius: 18
                color: Qt.rgba(0, 0, 0, 0.04)
            }

            Rectangle {
                id: box
                objectName: "composerBox"
                width: parent.width
                height: inner.implicitHeight + 15 + 11
                radius: 18
                color: Theme.bg
                border.width: composer.dropping ? 2 : 1
                border.color: composer.dropping ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.7)
                            : composer.focused ? Qt.rgba(Theme.faint.r, Theme.faint.g, Theme.faint.b, 0.6)
                            : Theme.border

                DropArea {
                    anchors.fill: parent
                    keys: ["text/uri-list"]
                    onEntered: composer.dropping = true
                    onExited: composer.dropping = false
                    onDropped: (drop) => { composer.dropping = false; if (drop.hasUrls && store.drop(drop.urls)) drop.accept() }
                }

                Column {
                    id: inner
                    x: 16
                    y: 15
                    width: box.width - 32
                    spacing: 12

                    Rectangle {
                        id: readingRow
                        objectName: "readingRow"
                        visible: store.reading.length > 0
                        width: Math.min(parent.width, readingContent.implicitWidth + 16)
                        height: 40
                        radius: 11
                        color: Theme.hover
                        Row {
                            id: readingContent
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 9
                            Item {
                                width: 28
                                height: 28
                                Spinner { anchors.centerIn: parent; width: 16; height: 16 }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Reading " + store.reading
                                font.pointSize: Theme.pt(13)
                                color: Theme.muted
                                elide: Text.ElideRight
                                width: Math.min(implicitWidth, inner.width - 60)
                            }
                        }
                    }

                    AttachmentChip {
                        objectName: "composerChip"
                        visible: store.reading.length === 0 && store.hasFile
                        file: store.file
                        background: Theme.hover
                        removable: true
                        maxWidth: inner.width
                        onRemove: store.removeFile()
                    }

                    Controls.ScrollView {
                        id: fieldScroll
                        objectName: "composerScroll"
                        width: parent.width
                        // The field wraps its lines, so it never scrolls sideways; a hidden
                        // horizontal bar would still take the presses on the line's lower half.
                        Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff
                        Controls.ScrollBar.horizontal.interactive: false
                        Controls.ScrollBar.horizontal.visible: false
                        contentWidth: availableWidth
                        height: Math.min(Math.max(field.implicitHeight, lineHeight * composer.minLines), lineHeight * 8)
                        readonly property real lineHeight: metrics.height
                        FontMetrics { id: metrics; font: field.font }
                        Controls.TextArea {
                            id: field
                            objectName: "composerField"
                            text: store.text
                            onTextChanged: store.text = text
                            placeholderText: composer.placeholder
                            placeholderTextColor: Theme.hint
                            Accessible.name: composer.placeholder
                            font.pointSize: Theme.pt(15)
                            color: Theme.text
                            wrapMode: TextEdit.Wrap
                            padding: 0
                            background: null
                            Keys.onReturnPressed: (event) => composer.returnKey(event)
                            Keys.onEnterPressed: (event) => composer.returnKey(event)
                            Keys.onEscapePressed: (event) => { event.accepted = store.escape() }
                            // Tab and Shift+Tab move the keyboard on, as in any one-line field; Shift+Return
                            // is the new line.
                            Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        }
                    }

                    Row {
                        id: tools
                        x: -6
                        width: parent.width + 6
                        spacing: 2
                        readonly property real side: composer.compact ? 36 : 30

                        ToolStyle {
                            id: plus
                            objectName: "plusButton"
                            Tip { visible: parent.hovered; text: "Add a file, a command or a project" }
                            contentItem: Item {
                                implicitWidth: tools.side
                                implicitHeight: tools.side
                                Icon { anchors.centerIn: parent; name: "plus"; size: 18; color: Theme.muted }
                            }
                            onClicked: composer.openPlusMenu()
                        }
                        ToolStyle {
                            objectName: "attachButton"
                            Tip { visible: parent.hovered; text: "Attach a file" }
                            contentItem: Item {
                                implicitWidth: tools.side
                                implicitHeight: tools.side
                                Icon { anchors.centerIn: parent; name: "paperclip"; size: 17; color: Theme.muted }
                            }
                            onClicked: composer.chooseFile()
                        }
                        Item {
                            width: Math.max(8, tools.width - x - modeSlot.width - send.width - 4)
                            height: 1
                        }
                        Item {
                            id: modeSlot
                            objectName: "modeMenuSlot"
                            width: modeMenu.visible ? modeMenu.implicitWidth + 6 : 0
                            height: tools.side
                            ModeMenu {
                                id: modeMenu
                                objectName: "modeMenu"
                                visible: composer.app !== null
                                anchors.verticalCenter: parent.verticalCenter
                                app: composer.app
                                deviceLabel: composer.app && composer.app.model.models ? composer.app.model.models.label : ""
                                onShowModels: modelSheet.open()
                            }
                        }
                        Rectangle {
                            id: send
                            objectName: "sendButton"
                            readonly property bool lit: store.canSend || store.stopState
                            anchors.verticalCenter: parent.verticalCenter
                            width: 30
                            height: 30
                            radius: 15
                            color: lit ? Theme.accent : Qt.rgba(Theme.faint.r, Theme.faint.g, Theme.faint.b, 0.45)
                            scale: sendTap.pressed ? 0.94 : 1
                            Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }
                            Behavior on color { ColorAnimation { duration: Motion.duration(0.2) } }
                            Icon {
                                anchors.centerIn: parent
                                name: store.stopState ? "stop.fill" : "arrow.up"
                                size: 16
                                color: "white"
                                font.weight: Font.DemiBold
                            }
                            Tip { visible: sendHover.hovered; text: store.stopState ? "Stop" : "Send" }
                            HoverHandler { id: sendHover }
                            TapHandler { id: sendTap; onTapped: store.press() }
                        }
                    }
                }

                CommandList {
                    objectName: "commandList"
                    visible: composer.showCommands
                    x: 0
                    y: -height - 8
                    rows: store.matching
                    onChosen: (command) => store.use(command)
                }
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: composer.visible && !FocusFence.covered
        onActivated: store.press()
    }

    function returnKey(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false
            return
        }
        event.accepted = true
        store.submit()
    }

    // The on-device models, over the window, when the mode menu asks for them.
    ModelSheetPopup {
        id: modelSheet
        objectName: "modelSheetPopup"
        app: composer.app
    }

    // The plus button's menu is made when first opened, and kept: a composer on screen need not
    // wait for a menu nobody opened.
    property PopupMenu plusMenu: null
    function openPlusMenu() {
        if (!plusMenu)
            plusMenu = plusMenuMaker.createObject(composer)
        plusMenu.popup(plus, 0, plus.height + 4)
    }
    Component {
        id: plusMenuMaker
        PopupMenu {
            objectName: "plusMenu"
            PopupMenuItem { text: "Add a file"; symbol: "paperclip"; onTriggered: composer.chooseFile() }
            Controls.MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
            PopupMenu {
                id: commandMenu
                objectName: "commandMenu"
                title: "Commands"
                minimumWidth: 300
                Instantiator {
                    model: store.commands
                    delegate: PopupMenuItem {
                        required property var modelData
                        text: modelData.command
                        detail: modelData.description
                        onTriggered: store.use(modelData.command)
                    }
                    onObjectAdded: (index, item) => commandMenu.insertItem(index, item)
                    onObjectRemoved: (index, item) => commandMenu.removeItem(item)
                }
            }
            PopupMenu {
                id: projectMenu
                title: "Project\n" + (store.project.name || "None")
                PopupMenuItem {
                    text: "No project"
                    checkable: true
                    checked: !store.project.name
                    onTriggered: store.chooseProject("")
                }
                Controls.MenuSeparator { contentItem: Rectangle { implicitHeight: 1; color: Theme.border } }
                Instantiator {
                    model: store.projects
                    delegate: PopupMenuItem {
                        required property string modelData
                        text: modelData
                        symbol: "folder"
                        checkable: true
                        checked: store.project.name === modelData
                        onTriggered: store.chooseProject(modelData)
                    }
                    onObjectAdded: (index, item) => projectMenu.insertItem(index + 2, item)
                    onObjectRemoved: (index, item) => projectMenu.removeItem(item)
                }
            }
        }
    }
}
