import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Brisel

// The Files page: the library with its search field and kind filter, "Add files" (and Ctrl+O)
// through the desktop's file dialog, and the file viewer over the page while any file is open.
// Leaving the page closes every tab.
Item {
    id: page
    property AppRoot app: null
    readonly property FilesStore store: app ? app.library : null
    readonly property alias list: list
    // The file dialog is up.
    property bool importing: false
    readonly property bool viewerOn: store !== null && store.openCount > 0
    // The viewer is in place: from the first open tab until it has faded out after the last.
    property bool viewerUp: false

    objectName: "filesPage"
    readonly property string route: "files"
    readonly property string title: "Files"

    FileListModel { id: list; store: page.store }

    function addFiles() {
        if (Ui.canChooseFiles()) page.importing = true
        else if (page.app) page.app.toasts.show("Files can’t be chosen on this computer: its file dialog is not installed.", "error")
    }
    // What the dialog gives back: the files are copied in and counted in a toast.
    function imported(urls) { if (page.store) page.store.importPicked(urls) }

    onImportingChanged: if (importing) picker.open()
    FileDialog {
        id: picker
        objectName: "filePicker"
        title: "Add files"
        fileMode: FileDialog.OpenFiles
        currentFolder: Ui.homeFolder()
        onAccepted: { page.importing = false; page.imported(selectedFiles) }
        onRejected: page.importing = false
    }
    Shortcut {
        sequence: "Ctrl+O"
        enabled: page.visible && !page.importing && !FocusFence.covered
        onActivated: page.addFiles()
    }
    Component.onCompleted: viewerUp = viewerOn
    Component.onDestruction: if (page.store) page.store.closeAll()

    Component {
        id: addButton
        BlackButton {
            objectName: "addFiles"
            text: "Add files"
            symbol: "plus"
            onClicked: page.addFiles()
        }
    }

    Page {
        id: scaffold
        anchors.fill: parent
        visible: !page.viewerOn || viewerLoader.opacity < 1
        title: "Files"
        trailing: addButton
        body: Component {
            Column {
                width: parent ? parent.width : 0
                spacing: 12
                EmptyState {
                    objectName: "filesEmpty"
                    visible: list.libraryEmpty
                    symbol: "doc"
                    title: "No files yet"
                    text: "Add PDFs, notes, spreadsheets or images. They're copied into Brisel and stay on this device."
                    BlackButton {
                        objectName: "emptyAddFiles"
                        text: "Add files"
                        symbol: "plus"
                        onClicked: page.addFiles()
                    }
                }
                FieldBox {
                    id: searchBox
                    visible: !list.libraryEmpty
                    width: parent.width
                    focused: search.activeFocus
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "magnifyingglass"
                            size: 13
                            color: Theme.faint
                        }
                        TextField {
                            id: search
                            objectName: "searchField"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - x - (clear.visible ? clear.width + 8 : 0)
                            padding: 0
                            background: null
                            placeholderText: "Search files"
                            placeholderTextColor: Theme.faint
                            color: Theme.text
                            font.pointSize: Theme.pt(14)
                            selectByMouse: true
                            text: list.query
                            onTextEdited: list.query = text
                        }
                        PressStyle {
                            id: clear
                            objectName: "clearSearch"
                            visible: list.query.length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.name: "Clear search"
                            contentItem: Icon { name: "xmark.circle.fill"; size: 14; color: Theme.faint }
                            onClicked: list.query = ""
                        }
                    }
                }
                Segmented {
                    objectName: "kindFilter"
                    visible: !list.libraryEmpty
                    options: list.groupTitles.map((title, i) => [i, title])
                    selection: list.group
                    onSelectionChanged: list.group = selection
                }
                EmptyNote {
                    objectName: "noMatch"
                    visible: !list.libraryEmpty && list.count === 0
                    text: list.emptyNote
                }
                Column {
                    objectName: "fileRows"
                    visible: !list.libraryEmpty
                    width: parent.width
                    Repeater {
                        id: rows
                        model: list
                        delegate: Column {
                            id: entry
                            required property int index
                            required property string fileId
                            required property string name
                            required property string details
                            required property string when
                            required property string symbol
                            required property bool readable
                            width: parent.width
                            FileRow {
                                name: entry.name
                                details: entry.details
                                when: entry.when
                                symbol: entry.symbol
                                readable: entry.readable
                                onOpen: page.store.openId(entry.fileId)
                                onAsk: page.store.askId(entry.fileId, page.app.model)
                                onRemove: page.store.removeId(entry.fileId)
                            }
                            Hairline { visible: entry.index < rows.count - 1 }
                        }
                    }
                }
            }
        }
    }

    // The viewer over the page while any file is open: it scales in from 0.99 and fades.
    Loader {
        id: viewerLoader
        anchors.fill: parent
        active: page.viewerUp
        opacity: 0
        scale: 0.99
        sourceComponent: Component { FileViewer { app: page.app } }
        onLoaded: { fadeOut.stop(); fadeIn.restart() }
        ParallelAnimation {
            id: fadeIn
            NumberAnimation { target: viewerLoader; property: "opacity"; to: 1; duration: Motion.duration(0.28); easing.type: Motion.easing(1.0) }
            NumberAnimation { target: viewerLoader; property: "scale"; to: 1; duration: Motion.duration(0.28); easing.type: Motion.easing(1.0) }
        }
        ParallelAnimation {
            id: fadeOut
            onFinished: if (!page.viewerOn) page.viewerUp = false
            NumberAnimation { target: viewerLoader; property: "opacity"; to: 0; duration: Motion.duration(0.28); easing.type: Motion.easing(1.0) }
            NumberAnimation { target: viewerLoader; property: "scale"; to: 0.99; duration: Motion.duration(0.28); easing.type: Motion.easing(1.0) }
        }
    }
    onViewerOnChanged: {
        if (viewerOn) {
            fadeOut.stop()
            if (viewerUp) fadeIn.restart()
            viewerUp = true
        } else {
            fadeIn.stop()
            fadeOut.restart()
        }
    }
}
