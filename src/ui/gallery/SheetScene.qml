import QtQuick
import QtQuick.Layouts
import Brisel

// The sheet scaffold in its states, over a dimmed page: with a footer and a short body, without a
// footer and with a body taller than the sheet, and with a title too long for its row.
Rectangle {
    color: Qt.rgba(0.07, 0.07, 0.07, 0.25)

    Row {
        anchors.centerIn: parent
        spacing: 28

        SheetScaffold {
            title: "New project"
            width: 420
            height: 460
            Text { text: "Name"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.muted }
            Rectangle { width: parent.width; height: 36; radius: 9; color: Theme.bg; border.color: Theme.border }
            Text { text: "Colour"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.muted }
            Hairline {}
            Text { text: "Chats you start in a project keep its name."; font.pixelSize: 13 }
            foot: [
                Item { Layout.fillWidth: true },
                OutlineButton { text: "Cancel" },
                AccentButton { text: "Create" }
            ]
        }

        SheetScaffold {
            title: "A sheet without a footer"
            width: 360
            height: 460
            Repeater {
                model: 16
                delegate: Text {
                    required property int index
                    text: "Row " + (index + 1) + " of a body taller than the sheet"
                    font.pixelSize: 14
                }
            }
        }

        SheetScaffold {
            title: "A title far too long to fit on the one line of its row"
            width: 300
            height: 120
            Text { text: "Held at the 200-point floor."; font.pixelSize: 14 }
        }
    }
}
