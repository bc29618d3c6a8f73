import QtQuick
import Brisel

// The content of one file under its title, by what the viewer read of it: plain text, a table, a
// picture fitted to the width, or, for a file without a preview (or a picture that does not load),
// "No preview here" with a button that opens it in the desktop's application. The code view's
// lines are the page's own rows (FileCodeLine), built as they scroll into view.
Item {
    id: body
    // "text", "table", "image" or "unreadable".
    property string kind: "unreadable"
    property string text
    property var rows: []
    property int columns: 0
    property string footer
    property url imageSource
    // The zoom factor.
    property real zoom: 1

    signal quickLook()

    readonly property bool pictureFailed: kind === "image" && (picture.status === Image.Error || picture.status === Image.Null)
    readonly property string shown: pictureFailed ? "unreadable" : kind
    width: parent ? parent.width : implicitWidth
    implicitHeight: shown === "text" ? plain.implicitHeight
                  : shown === "table" ? tableView.implicitHeight
                  : shown === "image" ? pictureFrame.height
                  : unreadable.implicitHeight

    TextEdit {
        id: plain
        objectName: "plainText"
        visible: body.shown === "text"
        width: body.width
        text: body.kind === "text" ? body.text : ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pointSize: Theme.pt(15 * body.zoom)
        color: Theme.text
        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
        selectedTextColor: Theme.text
    }
    FileTable {
        id: tableView
        visible: body.shown === "table"
        width: body.width
        rows: body.kind === "table" ? body.rows : []
        columns: body.kind === "table" ? body.columns : 0
        footer: body.kind === "table" ? body.footer : ""
        zoom: body.zoom
    }
    Item {
        id: pictureFrame
        objectName: "picture"
        visible: body.shown === "image"
        width: body.width
        height: picture.status === Image.Ready ? picture.height : 0
        Image {
            id: picture
            anchors.horizontalCenter: parent.horizontalCenter
            // Fitted to the width at the picture's aspect ratio.
            width: body.width
            height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0
            source: body.kind === "image" ? body.imageSource : ""
            fillMode: Image.PreserveAspectFit
            cache: false
            smooth: true
            mipmap: true
        }
        FileRoundCorners { anchors.fill: picture; radius: 10 }
    }
    EmptyState {
        id: unreadable
        objectName: "unreadable"
        visible: body.shown === "unreadable"
        width: body.width
        symbol: "eye"
        title: "No preview here"
        text: "Open it in its own app to see it."
        OutlineButton {
            objectName: "quickLookButton"
            text: "Open in its app"
            onClicked: body.quickLook()
        }
    }
}
