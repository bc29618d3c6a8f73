import QtQuick
import QtQuick.Dialogs
import Brisel

// The paperclip's file dialog: a composer makes it when first asked, so that the window does not
// load the file dialogs before anyone attaches a file. The chosen file goes to the composer's store.
FileDialog {
    property ComposerState store: null
    objectName: "filePicker"
    title: "Attach a file"
    currentFolder: Ui.homeFolder()
    onAccepted: if (store) store.attach(selectedFile)
}
