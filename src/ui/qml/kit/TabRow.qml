import QtQuick
import Brisel

// One row of page tabs `spacing` apart, with the selected tab's underline sliding between tabs.
Item {
    id: row
    property var tabs: []
    property var selection
    property real spacing: 22
    signal chosen(var value)
    readonly property int selectedIndex: {
        for (let i = 0; i < tabs.length; ++i)
            if (tabs[i][0] === selection) return i
        return -1
    }
    function itemFor(index) { return repeater.itemAt(index) }

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight

    Row {
        id: line
        spacing: row.spacing
        Repeater {
            id: repeater
            model: row.tabs
            delegate: Item {
                required property var modelData
                required property int index
                objectName: "tab-" + modelData[0]
                readonly property bool selected: index === row.selectedIndex
                implicitWidth: label.implicitWidth
                implicitHeight: label.implicitHeight + 8 + 2
                Text {
                    id: label
                    text: modelData[1]
                    font.pointSize: Theme.pt(13.5)
                    font.weight: parent.selected ? Font.Medium : Font.Normal
                    color: parent.selected ? Theme.text : Theme.muted
                }
                ClickArea { anchors.fill: parent; cursorShape: Qt.ArrowCursor; onActivated: row.chosen(modelData[0]) }
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData[1]
            }
        }
    }

    Rectangle {
        id: underline
        readonly property Item target: repeater.count > 0 && row.selectedIndex >= 0 ? repeater.itemAt(row.selectedIndex) : null
        visible: target !== null
        height: 2
        y: row.implicitHeight - 2
        x: target ? target.x : 0
        width: target ? target.width : 0
        color: Theme.text
        Behavior on x { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(0.85) } }
        Behavior on width { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(0.85) } }
    }
}
