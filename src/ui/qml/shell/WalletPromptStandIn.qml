import QtQuick
import QtQuick.Controls.Basic
import Brisel

// Holds the sidebar's wallet slot until the holographic prompt card is there: the same texts and
// action on a plain card.
AbstractButton {
    id: prompt
    property string title
    property string subtitle
    property string symbol
    signal triggered()

    focusPolicy: Qt.NoFocus
    padding: 12
    onClicked: prompt.triggered()
    scale: down ? 0.97 : 1
    contentItem: Row {
        spacing: 10
        Rectangle {
            width: 28
            height: 28
            radius: 14
            color: Theme.accent
            anchors.verticalCenter: parent.verticalCenter
            Icon { anchors.centerIn: parent; name: "plus"; size: 14; color: "white" }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text { text: prompt.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.text }
            Text { text: prompt.subtitle; font.pointSize: Theme.pt(11.5); color: Theme.muted }
        }
    }
    background: Rectangle {
        radius: 12
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
}
