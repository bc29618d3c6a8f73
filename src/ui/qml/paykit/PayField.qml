import QtQuick
import Brisel

// A label above its input: the label in 12.5 muted, 6 above the content, across the full width.
Column {
    id: field
    property string label
    default property alias content: body.data
    width: parent ? parent.width : implicitWidth
    spacing: 6
    Text {
        objectName: "fieldLabel"
        text: field.label
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
    Column {
        id: body
        width: parent.width
    }
}
