import QtQuick
import Brisel

// A round symbol button with its title under it (Send, Receive, Swap): white on the accent when
// `accent`, otherwise the text colour on the hover fill, darkening to the border colour under the
// pointer.
PressStyle {
    id: action
    property string symbol
    property bool accent: false
    property bool hover: hovered
    contentItem: Column {
        spacing: 7
        width: Math.max(56, implicitWidth)
        Rectangle {
            objectName: "roundActionCircle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 46
            height: 46
            radius: 23
            color: action.accent ? Theme.accent : action.hover ? Theme.border : Theme.hover
            Behavior on color { ColorAnimation { duration: Motion.duration(0.15) } }
            Icon { anchors.centerIn: parent; name: action.symbol; size: 16; font.weight: Font.Medium; color: action.accent ? "white" : Theme.text }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: action.text
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            maximumLineCount: 1
        }
    }
}
