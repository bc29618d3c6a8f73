import QtQuick
import Brisel

// The hairline over a list row's top edge, for every row but the first: lay it inside the row
// (`shown: index > 0`); the row's size and place do not change.
Rectangle {
    property bool shown: true
    objectName: "payLine"
    visible: shown
    width: parent ? parent.width : 0
    height: 1
    z: 1
    color: Theme.border
}
