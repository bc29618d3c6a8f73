import QtQuick
import Brisel

// One open file in the viewer's tab strip: its kind's icon and name (at most 190 wide, on one
// line), which bring it to the front, and its close button. The tab in front is filled.
Rectangle {
    id: tab
    property string name
    property string symbol: "doc"
    property bool active: false

    signal select()
    signal close()

    objectName: "fileTab"
    implicitWidth: face.implicitWidth + 6 + closeButton.width + 14
    implicitHeight: 32
    radius: 8
    color: active ? Theme.hover : "transparent"

    PressStyle {
        id: face
        objectName: "tabSelect"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        pressedScale: 1
        Accessible.name: tab.name
        onClicked: tab.select()
        contentItem: Row {
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: tab.symbol
                size: 11.5
                color: tab.active ? Theme.text : Theme.muted
            }
            Text {
                objectName: "tabName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 190)
                text: tab.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(12.5)
                font.weight: tab.active ? Font.Medium : Font.Normal
                color: tab.active ? Theme.text : Theme.muted
            }
        }
    }
    PressStyle {
        id: closeButton
        objectName: "tabClose"
        anchors.left: face.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        pressedScale: 1
        Accessible.name: "Close " + tab.name
        onClicked: tab.close()
        contentItem: Item {
            implicitWidth: 18
            implicitHeight: 18
            Icon { anchors.centerIn: parent; name: "xmark"; size: 9; font.weight: Font.DemiBold; color: Theme.faint }
        }
        Tip { visible: closeButton.hovered; text: "Close " + tab.name }
    }
}
