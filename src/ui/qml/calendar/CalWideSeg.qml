import QtQuick
import Brisel

// The item sheet's wide segmented control over [value, label] pairs: equal segments 28 high on the
// hover fill, the selected one on a white highlight that slides to the segment picked. `selected`
// hands the value to the caller, which passes `selection` back.
Rectangle {
    id: seg
    property var options: []
    property var selection
    signal selected(var value)

    readonly property int current: options.findIndex((o) => o[0] === selection)
    readonly property real cell: options.length > 0 ? (width - 6 - 2 * (options.length - 1)) / options.length : 0
    implicitHeight: 34
    radius: 10
    color: Theme.hover

    Rectangle {
        objectName: "segHighlight"
        visible: seg.current >= 0
        x: 3 + Math.max(0, seg.current) * (seg.cell + 2)
        y: 3
        width: seg.cell
        height: 28
        radius: 7
        color: Theme.bg
        Behavior on x { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(0.85) } }
        Rectangle { z: -1; anchors.fill: parent; anchors.topMargin: 1; anchors.bottomMargin: -1; radius: 7; color: Qt.rgba(0, 0, 0, 0.07) }
    }
    Row {
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: seg.options
            delegate: PressStyle {
                required property var modelData
                required property int index
                objectName: "segment"
                pressedScale: 1
                width: seg.cell
                height: 28
                text: modelData[1]
                onClicked: seg.selected(modelData[0])
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: parent.modelData[1]
                    font.pointSize: Theme.pt(13)
                    font.weight: parent.index === seg.current ? Font.Medium : Font.Normal
                    color: parent.index === seg.current ? Theme.text : Theme.muted
                }
            }
        }
    }
}
