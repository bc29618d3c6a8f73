import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The viewer's page of a file that is not a PDF, scrolling vertically: the name as the title, its
// properties, a hairline and the body, in a column at most 760 scaled points wide centred in the
// view (28 points at the sides, 40 above, 60 below, unscaled). A code file's lines and a text file's
// rows are the list's rows, so only those near the visible part are built and laid out (a long text
// in one piece would be laid out in steps, a frame each, for minutes); any other body is one row.
ListView {
    id: pageView
    property string name
    // Each {label, value}.
    property var properties: []
    // The zoom factor.
    property real zoom: 1
    // What the body shows: "text", "code", "table", "image" or "unreadable"; "" while it is read.
    property string body
    property string text
    property var textLines: []
    property var codeLines: []
    property var tableRows: []
    property int tableColumns: 0
    property string tableFooter
    property url imageSource

    signal quickLook()

    readonly property real columnWidth: Math.max(0, Math.min(760 * zoom, width - 56))
    readonly property real columnX: 28 + Math.max(0, (width - 56 - columnWidth) / 2)

    objectName: "filePage"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    ScrollBar.vertical: ScrollBar {}
    model: body === "code" ? codeLines.length : body === "text" ? textLines.length : body.length > 0 ? 1 : 0
    // The list makes its first row the current one when rows arrive and scrolls to it, past the
    // title; a new body starts from the top instead.
    currentIndex: -1
    onBodyChanged: Qt.callLater(pageView.positionViewAtBeginning)

    header: Item {
        width: pageView.width
        height: 40 + head.height + 14 * pageView.zoom
        Column {
            id: head
            x: pageView.columnX
            y: 40
            width: pageView.columnWidth
            spacing: 14 * pageView.zoom
            TextEdit {
                objectName: "pageTitle"
                width: parent.width
                text: pageView.name
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pointSize: Theme.pt(30 * pageView.zoom)
                font.weight: Font.Bold
                font.letterSpacing: -0.6
                color: Theme.text
            }
            Column {
                objectName: "fileProperties"
                spacing: 7 * pageView.zoom
                Repeater {
                    model: pageView.properties
                    delegate: Row {
                        required property var modelData
                        Text {
                            width: 110 * pageView.zoom
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13.5 * pageView.zoom)
                            color: Theme.hint
                        }
                        TextEdit {
                            text: modelData.value
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            font.pointSize: Theme.pt(13.5 * pageView.zoom)
                            color: Theme.text
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: 1 + 12 * pageView.zoom
                Hairline { y: 6 * pageView.zoom }
            }
        }
    }
    footer: Item { width: pageView.width; height: 60 }

    delegate: Item {
        id: row
        required property int index
        width: pageView.width
        height: content.height
        Loader {
            id: content
            x: pageView.columnX
            width: pageView.columnWidth
            sourceComponent: pageView.body === "code" ? codeLine : pageView.body === "text" ? textLine : fileBody
        }
        Component {
            id: codeLine
            FileCodeLine {
                width: content.width
                number: row.index + 1
                text: pageView.codeLines[row.index] ?? ""
                first: row.index === 0
                last: row.index === pageView.codeLines.length - 1
                zoom: pageView.zoom
            }
        }
        Component {
            id: textLine
            FileTextLine {
                width: content.width
                text: pageView.textLines[row.index] ?? ""
                zoom: pageView.zoom
            }
        }
        Component {
            id: fileBody
            FileBody {
                width: content.width
                kind: pageView.body
                text: pageView.text
                rows: pageView.tableRows
                columns: pageView.tableColumns
                footer: pageView.tableFooter
                imageSource: pageView.imageSource
                zoom: pageView.zoom
                onQuickLook: pageView.quickLook()
            }
        }
    }
}
