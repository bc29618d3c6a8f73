import QtQuick
import QtQuick.Layouts
import Brisel

// The title row above a list: the title in 13 muted, then empty space, then the trailing views at the
// row's end; at least 28 high, 4 above what follows.
Item {
    id: section
    property string title
    default property alias trailing: end.data
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(28, row.implicitHeight) + 4
    RowLayout {
        id: row
        width: parent.width
        height: parent.height - 4
        Text {
            objectName: "sectionTitle"
            text: section.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        Item { Layout.fillWidth: true }
        Row { id: end; spacing: 6 }
    }
}
