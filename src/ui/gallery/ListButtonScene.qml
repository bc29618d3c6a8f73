import QtQuick
import Brisel

// List rows as a project's chats use them, in a scroll page of 720 points: one without a
// subtitle, one with, and one whose title is cut and whose subtitle wraps.
Rectangle {
    id: scene
    color: Theme.bg
    ScrollPage {
        id: page
        anchors.fill: parent
        maxWidth: 720
        Column {
            width: page.column.width
            spacing: 2
            ListButton { width: parent.width; symbol: "bubble.left"; title: "Weekly review" }
            ListButton { width: parent.width; symbol: "bubble.left"; title: "Gas fees this month"; subtitle: "Today" }
            ListButton {
                width: parent.width
                symbol: "bubble.left"
                title: "A title far too long for the one line that the row gives it, however wide the list is"
                subtitle: "A subtitle that goes on and on, long enough that it cannot fit on a single line of the row it belongs to"
            }
        }
    }
}
