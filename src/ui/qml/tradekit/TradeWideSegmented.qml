import QtQuick
import Brisel

// A full-width segmented picker over `options` (titles, in order). It does not own the selection:
// it shows `selection` and, only when a segment is tapped, asks for that option with chosen(). A
// pill (with a flat shadow one point below it) sits behind the selected segment and slides to the
// next; a selection that matches no option shows no pill.
Rectangle {
    id: root
    property var options: []
    property string selection
    signal chosen(string option)

    readonly property int selectedIndex: options.indexOf(selection)
    readonly property real segmentWidth: options.length > 0 ? Math.max(0, (width - 6 - 2 * (options.length - 1)) / options.length) : 0

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: 36
    radius: 9
    color: Theme.hover

    Rectangle {
        visible: pill.visible
        x: pill.x
        y: pill.y + 1
        width: pill.width
        height: pill.height
        radius: 7
        color: Qt.rgba(0, 0, 0, 0.07)
    }
    Rectangle {
        id: pill
        objectName: "pill"
        visible: root.selectedIndex >= 0
        x: 3 + Math.max(0, root.selectedIndex) * (root.segmentWidth + 2)
        y: 3
        width: root.segmentWidth
        height: 30
        radius: 7
        color: Theme.bg
        Behavior on x {
            enabled: pill.visible
            NumberAnimation { duration: Motion.duration(0.22); easing.type: Motion.easing(0.85) }
        }
    }
    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: root.options
            delegate: Item {
                id: segment
                required property string modelData
                readonly property bool selected: modelData === root.selection
                width: root.segmentWidth
                implicitWidth: title.implicitWidth + 20
                height: 30
                Text {
                    id: title
                    anchors.centerIn: parent
                    text: segment.modelData
                    textFormat: Text.PlainText
                    font.pointSize: Theme.pt(13)
                    font.weight: Font.Medium
                    color: segment.selected ? Theme.text : Theme.muted
                }
                ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: root.chosen(segment.modelData) }
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData
                Accessible.checked: selected
            }
        }
    }
}
