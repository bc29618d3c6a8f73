import QtQuick
import QtQuick.Controls.Basic
import Brisel

// Preformatted text, lines as written, scrolling sideways under a copy button in the top right.
// The copy puts the whole text on the clipboard and says "Copied".
Item {
    id: card
    objectName: "codeCard"
    property var value
    // The text was put on the clipboard.
    signal copied()
    implicitHeight: code.implicitHeight + 28

    Rectangle { anchors.fill: parent; radius: 14; color: Theme.subtle }
    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        contentWidth: Math.max(width, code.implicitWidth + 16 + 44)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        TextEdit {
            id: code
            objectName: "codeText"
            x: 15
            y: 13
            text: card.value.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            font.family: Theme.monoFamily
            font.pointSize: Theme.pt(12)
            color: Theme.text
            selectionColor: Theme.hover
            selectedTextColor: Theme.text
        }
    }
    PressStyle {
        id: copy
        objectName: "copyButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 28
        height: 28
        ToolTip.visible: hovered
        ToolTip.text: "Copy"
        contentItem: Icon { name: "doc.on.doc"; size: 12; color: Theme.muted }
        background: Rectangle { radius: 7; color: Qt.rgba(1, 1, 1, 0.9) }
        onClicked: {
            Ui.copyText(card.value.text)
            card.copied()
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
