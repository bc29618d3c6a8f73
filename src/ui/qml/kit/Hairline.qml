import QtQuick
import QtQuick.Layouts
import Brisel

// A one-point separator line in the border colour, as wide as its container.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    implicitHeight: 1
    Layout.fillWidth: true
    color: Theme.border
}
