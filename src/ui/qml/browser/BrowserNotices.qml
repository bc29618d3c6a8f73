import QtQuick
import Brisel

// The strip of notices about the page: one line per site warning, and the http line when the page
// is not encrypted. Amber-tinted while there is a warning, the subtle fill otherwise.
Rectangle {
    id: notices
    property var warnings: []
    property bool secure: true
    property bool hasUrl: false
    readonly property bool shown: warnings.length > 0 || !secure

    visible: shown
    implicitHeight: shown ? lines.implicitHeight + 18 : 0
    color: warnings.length > 0 ? Qt.rgba(Theme.amber.r, Theme.amber.g, Theme.amber.b, 0.08) : Theme.subtle

    Column {
        id: lines
        x: 14
        y: 9
        width: parent.width - 28
        spacing: 6
        Repeater {
            model: notices.warnings
            delegate: Row {
                required property string modelData
                objectName: "warningLine"
                width: lines.width
                spacing: 6
                Icon { id: warn; name: "exclamationmark.triangle.fill"; size: 12.5; color: Theme.amber }
                Text {
                    width: parent.width - warn.width - 6
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.amber
                }
            }
        }
        Row {
            objectName: "httpLine"
            visible: !notices.secure && notices.hasUrl
            width: lines.width
            spacing: 6
            Icon { id: open; name: "lock.slash"; size: 12.5; color: Theme.amber }
            Text {
                width: parent.width - open.width - 6
                text: "This page isn't encrypted (http). Brisel's wallet stays off here."
                wrapMode: Text.Wrap
                font.pointSize: Theme.pt(12.5)
                color: Theme.amber
            }
        }
    }
}
