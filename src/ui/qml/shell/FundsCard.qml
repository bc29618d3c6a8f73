import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The sidebar's funds card: "Wallets" over the total value of every wallet. While the first load
// runs a grey bar of the figure's size stands in for it; a load without a trustworthy total reads
// "Unavailable".
AbstractButton {
    id: card
    // "value", "loading" or "unavailable".
    property string fundsState: "loading"

    focusPolicy: Qt.TabFocus
    leftPadding: 11
    rightPadding: 11
    topPadding: 9
    bottomPadding: 9
    scale: down ? 0.94 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Easing.OutCubic } }
    Accessible.name: "Wallets " + (card.fundsState === "loading" ? "" : card.text)

    contentItem: Column {
        spacing: 2
        Text {
            text: "Wallets"
            font.pointSize: Theme.pt(11.5)
            color: Theme.muted
        }
        Item {
            width: parent.width
            implicitHeight: total.implicitHeight
            Text {
                id: total
                objectName: "fundsTotal"
                width: parent.width
                text: card.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: card.fundsState === "unavailable" ? Theme.muted : Theme.text
                visible: card.fundsState !== "loading"
            }
            Rectangle {
                // The placeholder: a neutral block where the figure's glyphs would be.
                objectName: "fundsPlaceholder"
                visible: card.fundsState === "loading"
                width: total.contentWidth
                height: total.font.pixelSize * 0.9
                anchors.verticalCenter: total.verticalCenter
                radius: 3
                color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.12)
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
    }
    FocusRing {}
}
