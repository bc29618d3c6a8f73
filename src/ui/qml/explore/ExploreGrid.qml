import QtQuick
import Brisel

// Cards in as many columns of at least `least` points as fit, 14 apart both ways.
Grid {
    id: grid
    property ExploreState state: null
    property var dapps: []
    property real least: 210

    readonly property int count: Math.max(1, Math.floor((width + 14) / (least + 14)))
    readonly property real cell: (width - 14 * (count - 1)) / count

    width: parent ? parent.width : implicitWidth
    columns: count
    spacing: 14
    Repeater {
        model: grid.dapps
        delegate: ExploreCard {
            required property var modelData
            objectName: "exploreCard"
            width: grid.cell
            state: grid.state
            dapp: modelData
        }
    }
}
