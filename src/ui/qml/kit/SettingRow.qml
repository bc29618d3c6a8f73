import QtQuick
import Brisel

// A settings row: the title with an optional sentence under it, and the row's control (the item
// put in it) on the trailing side. It lays them side by side when the label (at least 170 wide, its
// longer line unwrapped), 38 of spacing and the control fit on one line; otherwise the control goes
// under the label, leading-aligned, and the sentence wraps.
Item {
    id: row
    property string title
    property string sub: ""
    default property alias trailing: holder.data
    readonly property Item control: holder.children.length > 0 ? holder.children[0] : null
    readonly property real controlWidth: control ? control.implicitWidth : 0
    readonly property real controlHeight: control ? control.implicitHeight : 0
    readonly property real labelWidth: Math.max(170, titleMetrics.advanceWidth, sub.length > 0 ? subMetrics.advanceWidth : 0)
    readonly property bool sideBySide: labelWidth + 14 + 10 + 14 + controlWidth <= width

    implicitWidth: labelWidth + 38 + controlWidth
    implicitHeight: 26 + (sideBySide ? Math.max(label.implicitHeight, controlHeight) : label.implicitHeight + 10 + controlHeight)

    TextMetrics { id: titleMetrics; font: titleText.font; text: row.title }
    TextMetrics { id: subMetrics; font: subText.font; text: row.sub }

    Column {
        id: label
        y: row.sideBySide ? (row.height - implicitHeight) / 2 : 13
        width: row.sideBySide ? row.width - 38 - row.controlWidth : row.width
        spacing: 2
        Text {
            id: titleText
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(14)
            color: Theme.text
        }
        Text {
            id: subText
            visible: row.sub.length > 0
            width: parent.width
            text: row.sub
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }

    Item {
        id: holder
        objectName: "settingControl"
        x: row.sideBySide ? row.width - row.controlWidth : 0
        y: row.sideBySide ? (row.height - row.controlHeight) / 2 : 13 + label.implicitHeight + 10
        width: row.controlWidth
        height: row.controlHeight
    }
}
