import QtQuick
import QtQuick.Templates as T
import Brisel

// The card kit's small capsule that is on or off: on, a white label on the colour of `tone` (at 85 %
// while held); off, the text colour on white with a hairline rim (the hover fill while held). The
// label is any views given as children, then `text` when set, on one line. It shrinks slightly while
// held. The chip keeps no selection: a click raises `clicked` and the caller passes `on` back.
T.AbstractButton {
    id: chip
    property bool on: false
    // A card tone: "text", "accent", "lilac", "green", "red" or "amber".
    property string tone: "text"
    default property alias label: views.data
    readonly property color labelColor: on ? "white" : Theme.text

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 11
    rightPadding: 11
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: 12
    font.weight: on ? Font.Medium : Font.Normal
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: text
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Motion.duration(0.15); easing.type: Motion.easing(0.85) } }

    contentItem: Row {
        spacing: 6
        Row {
            id: views
            visible: children.length > 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
        }
        Text {
            objectName: "chipText"
            visible: chip.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font: chip.font
            color: chip.labelColor
            maximumLineCount: 1
        }
    }
    background: Rectangle {
        objectName: "chipFill"
        radius: height / 2
        color: chip.on ? Theme.cardTone(chip.tone) : chip.down ? Theme.hover : Theme.bg
        opacity: chip.on && chip.down ? 0.85 : 1
        border.width: 1
        border.color: chip.on ? "transparent" : Theme.border
    }
    FocusRing {}
}
