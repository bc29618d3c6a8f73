import QtQuick
import Brisel

// A list of rows with a hairline between each two (none above the first). `row` builds one row; it
// sees its element as `element` and its place as `elementIndex`. Rows are made as they scroll into
// view; the list is as tall as its rows unless given a height.
ListView {
    id: rows
    property Component row

    implicitHeight: contentHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    clip: interactive
    spacing: 0
    delegate: Column {
        id: entry
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : 0
        Rectangle {
            visible: entry.index > 0
            width: parent.width
            height: 1
            color: Theme.border
        }
        Loader {
            width: parent.width
            sourceComponent: rows.row
            property var element: entry.model.modelData !== undefined ? entry.model.modelData : entry.model
            property int elementIndex: entry.index
        }
    }
}
