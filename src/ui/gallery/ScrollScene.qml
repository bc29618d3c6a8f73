import QtQuick
import Brisel

// Content three times the height of the view, scrolled a third of the way, thumb showing.
Rectangle {
    color: Theme.bg
    ThinScrollView {
        id: scroll
        anchors.fill: parent
        Column {
            width: scroll.width
            Repeater {
                model: 30
                delegate: Rectangle {
                    required property int index
                    width: scroll.width; height: 40
                    color: index % 2 ? Theme.subtle : Theme.bg
                    Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Row " + (index + 1); color: Theme.text; font.pixelSize: 13 }
                }
            }
        }
    }
    // Once the rows are laid out, scroll a third of the way down.
    Timer {
        interval: 50
        running: true
        onTriggered: scroll.flickable.contentY = (scroll.flickable.contentHeight - scroll.height) / 3
    }
}
