import QtQuick
import Brisel

// One hour row of a day column, 48 points high with a hairline at its bottom: under the pointer a
// subtle fill and the hint "+ 09:00"; a click opens a new item at its hour.
PressStyle {
    id: slot
    property int hour: 8
    pressedScale: 1
    objectName: "calSlot-" + hour
    implicitHeight: 48
    height: 48
    Accessible.name: CalTexts.slotLabel(hour)
    contentItem: Item {
        Row {
            x: 7
            y: 5
            spacing: 3
            opacity: slot.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.15) } }
            Icon { name: "plus"; size: 10; color: Theme.hint; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: CalTexts.hourHint(slot.hour)
                font.pointSize: Theme.pt(10.5)
                font.weight: Font.Medium
                color: Theme.hint
            }
        }
    }
    background: Rectangle {
        color: slot.hovered ? Theme.subtle : "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
    }
}
