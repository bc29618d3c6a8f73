import QtQuick
import Brisel

// The APIs catalogue: outside makers' offers, each with its price, none available yet.
RowList {
    id: list
    property var offers: []
    objectName: "apisCatalog"
    model: offers
    delegate: Component {
        CatalogRow {
            property var modelData
            objectName: "apiRow"
            title: modelData ? modelData.name : ""
            line: modelData ? modelData.by + ", " + modelData.price : ""
            logo: modelData ? modelData.by : ""
            action: "Buy"
        }
    }
}
