import QtQuick
import Brisel

// Rows separated by hairlines, none after the last. `model` is any list or list model, `delegate`
// builds one row.
Column {
    id: list
    property alias model: rows.model
    property Component delegate
    Repeater {
        id: rows
        delegate: Column {
            id: entry
            required property int index
            required property var modelData
            width: list.width
            // The row's view declares `property var modelData` and gets its item.
            Loader {
                id: row
                width: parent.width
                sourceComponent: list.delegate
            }
            Binding { target: row.item; property: "modelData"; value: entry.modelData; when: row.item !== null }
            Hairline { visible: entry.index < rows.count - 1 }
        }
    }
}
