import QtQuick
import Brisel

// The Skills catalogue: skills with a one-line description and a symbol, none available yet.
RowList {
    id: list
    property var items: []
    objectName: "skillsCatalog"
    model: items
    delegate: Component {
        CatalogRow {
            property var modelData
            objectName: "skillRow"
            title: modelData ? modelData.name : ""
            line: modelData ? modelData.desc : ""
            symbol: modelData ? modelData.symbol : ""
            action: "Enable"
        }
    }
}
