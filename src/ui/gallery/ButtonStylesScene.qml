import QtQuick
import Brisel

// The chat's button styles in their resting, hovered-looking and pressed states: the dark primary
// button (enabled, with a symbol, pressed, disabled), the hover lift, tool buttons and menu rows.
Rectangle {
    color: Theme.bg
    Column {
        x: 32
        y: 28
        spacing: 26

        Row {
            spacing: 10
            BlackButton { text: "Review send" }
            BlackButton { text: "Approve"; symbol: "checkmark.circle" }
            BlackButton { text: "Pressed"; down: true }
            BlackButton { text: "Disabled"; enabled: false }
        }

        Row {
            spacing: 24
            Item {
                implicitWidth: liftLabel.implicitWidth
                implicitHeight: liftLabel.implicitHeight
                Text { id: liftLabel; text: "Resting lift"; font.pointSize: Theme.pt(12.5); color: Theme.muted }
                HoverLift { radius: 8 }
            }
            // The highlight as it shows under the pointer.
            Item {
                implicitWidth: shownLabel.implicitWidth
                implicitHeight: shownLabel.implicitHeight
                Rectangle { x: -6; y: -3; width: parent.width + 12; height: parent.height + 6; radius: 8; color: Theme.hover }
                Text { id: shownLabel; text: "Lift under the pointer"; font.pointSize: Theme.pt(12.5); color: Theme.muted }
            }
        }

        Row {
            spacing: 8
            Repeater {
                model: [["plus", false], ["paperclip", false], ["paperclip", true]]
                delegate: ToolStyle {
                    required property var modelData
                    down: modelData[1]
                    contentItem: Item {
                        implicitWidth: 30
                        implicitHeight: 30
                        Icon { anchors.centerIn: parent; name: modelData[0]; size: 14; color: Theme.muted }
                    }
                }
            }
        }

        Column {
            width: 300
            Repeater {
                model: [["/remember", false], ["/pressed", true]]
                delegate: MenuRowStyle {
                    required property var modelData
                    width: 300
                    down: modelData[1]
                    contentItem: Row {
                        spacing: 10
                        leftPadding: 10
                        topPadding: 6
                        bottomPadding: 6
                        Text { text: modelData[0]; font.pointSize: Theme.pt(13.5); font.weight: Font.Medium; color: Theme.text }
                    }
                }
            }
        }
    }
}
