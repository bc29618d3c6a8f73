import QtQuick
import QtQuick.Dialogs
import Brisel

// A project's Files tab: its library files in the library's order under a header that counts them
// (or says they stay on this device), and "Add files" through the desktop's file dialog; the
// picked files are copied in, tagged with the project. Opening a file shows it on the Files page.
Column {
    id: tab
    property AppRoot app: null
    property string project
    // The file dialog is up.
    property bool importing: false
    readonly property alias list: list
    // The header's text for the count shown.
    property string header

    signal picked(var urls)

    FileListModel {
        id: list
        store: tab.app ? tab.app.library : null
        project: tab.project
    }

    function addFiles() {
        if (Ui.canChooseFiles()) tab.importing = true
        else if (tab.app) tab.app.toasts.show("Files can’t be chosen on this computer: its file dialog is not installed.", "error")
    }
    onImportingChanged: if (importing) picker.open()
    FileDialog {
        id: picker
        objectName: "filePicker"
        title: "Add files"
        fileMode: FileDialog.OpenFiles
        currentFolder: Ui.homeFolder()
        onAccepted: { tab.importing = false; tab.picked(selectedFiles) }
        onRejected: tab.importing = false
    }

    Item {
        width: parent.width
        height: Math.max(header.implicitHeight, addButton.implicitHeight) + 8
        Text {
            id: header
            objectName: "filesHeader"
            y: (parent.height - 8 - height) / 2
            width: parent.width - addButton.width - 12
            text: tab.header
            elide: Text.ElideRight
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        OutlineButton {
            id: addButton
            objectName: "addFiles"
            anchors.right: parent.right
            text: "Add files"
            symbol: "plus"
            onClicked: tab.addFiles()
        }
    }
    Repeater {
        model: list
        delegate: Column {
            id: entry
            required property string fileId
            required property string name
            required property string details
            required property string when
            required property string symbol
            required property bool readable
            width: tab.width
            FileRow {
                width: entry.width
                name: entry.name
                details: entry.details
                when: entry.when
                symbol: entry.symbol
                readable: entry.readable
                onOpen: {
                    tab.app.library.openId(entry.fileId)
                    tab.app.model.openPage("files", "")
                }
                onAsk: tab.app.library.askId(entry.fileId, tab.app.model)
                onRemove: tab.app.library.removeId(entry.fileId)
            }
            Hairline {}
        }
    }
}
