import QtQuick
import Brisel

// A segmented control over ordered pairs [value, label]. Scrolls sideways, indicators hidden, when
// the bar does not fit; only a later change of selection centres the selected segment.
Item {
    id: root
    property var options: []
    property var selection
    readonly property bool scrolls: bar.implicitWidth > width

    implicitWidth: bar.implicitWidth
    implicitHeight: bar.implicitHeight

    Flickable {
        id: scroller
        width: root.width
        height: bar.implicitHeight
        contentWidth: bar.implicitWidth + (root.scrolls ? 1 : 0)
        interactive: root.scrolls
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: root.scrolls
        Rectangle {
            id: bar
            implicitWidth: segments.implicitWidth + 4
            implicitHeight: segments.implicitHeight + 4
            width: implicitWidth
            height: implicitHeight
            radius: 9
            color: Theme.hover
            Row {
                id: segments
                x: 2
                y: 2
                spacing: 2
                Repeater {
                    id: repeater
                    model: root.options
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool selected: modelData[0] === root.selection
                        objectName: "segment-" + modelData[0]
                        implicitWidth: label.implicitWidth + 20
                        implicitHeight: label.implicitHeight + 10
                        radius: 7
                        color: selected ? Theme.bg : "transparent"
                        // A soft drop under the selected segment.
                        Rectangle {
                            visible: parent.selected
                            z: -1
                            anchors.fill: parent
                            anchors.topMargin: 1
                            anchors.bottomMargin: -1
                            radius: 7
                            color: Qt.rgba(0, 0, 0, 0.06)
                        }
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: modelData[1]
                            font.pointSize: Theme.pt(12.5)
                            font.weight: Font.Medium
                            color: parent.selected ? Theme.text : Theme.muted
                        }
                        ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: root.selection = modelData[0] }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData[1]
                    }
                }
            }
        }
        NumberAnimation { id: slide; target: scroller; property: "contentX"; duration: Motion.duration(0.5); easing.type: Motion.easing(1.0) }
    }
    onSelectionChanged: {
        if (!scrolls) return
        for (let i = 0; i < options.length; ++i) {
            if (options[i][0] !== selection) continue
            const item = repeater.itemAt(i)
            if (!item) return  // a selection set while the segments are still being made
            slide.to = Math.max(0, Math.min(scroller.contentWidth - scroller.width, item.x + 2 + item.width / 2 - scroller.width / 2))
            slide.restart()
        }
    }
}
