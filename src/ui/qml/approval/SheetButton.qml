import QtQuick
import QtQuick.Templates as T
import Brisel

// The two bottom buttons of the approval sheet, sharing its width: the accent-filled one and the
// plain one; disabled, both take the disabled fill and label colour.
T.Button {
    id: control
    property bool primary: false
    property string symbol
    property bool busy: false
    readonly property color labelColor: !enabled ? Theme.disabledText : primary ? "white" : Theme.text

    font.pointSize: Theme.pt(14)
    font.weight: Font.Medium
    topPadding: 11
    bottomPadding: 11
    implicitWidth: implicitContentWidth + 28
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: down ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 7
            Spinner {
                visible: control.busy
                width: 14
                height: 14
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Icon {
                visible: !control.busy && control.symbol.length > 0
                name: control.symbol
                size: 17
                color: control.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: 11
        color: !control.enabled ? Theme.disabledFill : control.primary ? Theme.accent : Theme.hover
    }
    FocusRing {}
}
