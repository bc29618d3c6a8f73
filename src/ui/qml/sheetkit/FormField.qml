import QtQuick
import Brisel

// A labelled form row: the label (and an optional trailing note) above the input.
Column {
    id: field
    property string label
    property string trailing
    default property alias content: holder.data
    spacing: 6
    Item {
        width: field.width
        implicitWidth: labelText.implicitWidth + (trailingText.visible ? 8 + trailingText.implicitWidth : 0)
        height: Math.max(labelText.implicitHeight, trailingText.implicitHeight)
        Text {
            id: labelText
            text: field.label
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        Text {
            id: trailingText
            objectName: "fieldTrailing"
            visible: field.trailing.length > 0
            anchors.right: parent.right
            text: field.trailing
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.hint
        }
    }
    Item {
        id: holder
        width: field.width
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
