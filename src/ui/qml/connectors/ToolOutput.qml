import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A tool's reply (or failure, in red) as plain selectable text in a box that scrolls sideways. The
// text is shown as given: nothing of it is read as markup, so nothing is fetched for it.
Rectangle {
    id: box
    property string text
    property bool failed: false
    readonly property alias shown: output
    width: parent ? parent.width : implicitWidth
    implicitHeight: output.implicitHeight + 24 + (scroll.ScrollBar.horizontal.visible ? 8 : 0)
    radius: 10
    color: Theme.subtle

    // The unwrapped width of the longest line.
    Text {
        id: measure
        visible: false
        text: box.text
        textFormat: Text.PlainText
        font: output.font
        readonly property real advanceWidth: implicitWidth
    }
    Flickable {
        id: scroll
        anchors.fill: parent
        anchors.margins: 12
        contentWidth: output.width
        contentHeight: output.implicitHeight
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
        TextEdit {
            id: output
            objectName: "toolOutput"
            // Its own width up to 600, where it wraps.
            width: Math.min(600, Math.ceil(measure.advanceWidth) + 2)
            text: box.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pointSize: Theme.pt(12)
            font.family: "monospace"
            color: box.failed ? Theme.red : Theme.text
        }
    }
}
