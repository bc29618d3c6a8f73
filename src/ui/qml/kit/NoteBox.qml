import QtQuick
import Brisel

// A boxed note: a tinted symbol beside muted text, on the quiet fill, with no actions.
Rectangle {
    id: box
    property string symbol
    property string text
    property color tint: Theme.muted
    implicitWidth: 320
    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: Theme.subtle
    Row {
        id: content
        x: 12
        y: 12
        width: box.width - 24
        spacing: 9
        Icon { id: mark; name: box.symbol; size: 13; color: box.tint }
        Text {
            width: parent.width - mark.width - parent.spacing
            text: box.text
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
