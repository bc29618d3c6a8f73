import QtQuick
import Brisel

// The input box look of text fields and pickers: at least 40 high, 12 points of room on each side, a
// translucent white fill and a 1-point outline that darkens while the input has focus. The input
// goes inside (default property) and is centred vertically.
Item {
    id: box
    property bool focused: false
    default property alias content: inner.data
    implicitWidth: inner.implicitWidth + 24
    implicitHeight: Math.max(40, inner.implicitHeight)
    Rectangle {
        objectName: "fieldBoxFrame"
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.7)
        border.width: 1
        border.color: box.focused ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.5) : Qt.rgba(1, 1, 1, 0.75)
        Behavior on border.color { ColorAnimation { duration: Motion.duration(0.15) } }
    }
    Item {
        id: inner
        x: 12
        width: box.width - 24
        height: box.height
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
