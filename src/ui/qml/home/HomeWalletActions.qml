import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The wallet's quick actions under the greeting: round buttons with a symbol in a hover-grey
// circle (40 points, 44 in the compact layout) over a small title, the title also their tooltip.
// A tap raises `open` with the button's request word for the Wallets page.
Row {
    id: row
    // [{title, symbol, tab}], left to right.
    property var actions: []
    property bool compact: false
    signal open(string tab)
    spacing: compact ? 28 : 22

    Repeater {
        model: row.actions
        PressStyle {
            id: action
            required property var modelData
            objectName: "walletAction_" + modelData.tab
            text: modelData.title
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: modelData.title
            contentItem: Column {
                spacing: 7
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: row.compact ? 44 : 40
                    height: width
                    radius: width / 2
                    color: Theme.hover
                    Icon {
                        anchors.centerIn: parent
                        name: action.modelData.symbol
                        size: 14
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: action.modelData.title
                    font.pointSize: Theme.pt(12)
                    color: Theme.muted
                }
            }
            onClicked: row.open(modelData.tab)
        }
    }
}
