import QtQuick
import Brisel

// Rows (wide and compact) and cards of a few dapps with their TVL, the second card under the pointer.
Rectangle {
    id: scene
    property AppRoot app: null
    readonly property ExploreState state: app ? app.explorePage(scene) : null
    readonly property var dapps: state ? state.rows : []
    color: Theme.bg
    Component.onCompleted: if (state) state.poll()
    Column {
        x: 24
        y: 20
        width: scene.width - 48
        spacing: 18
        Column {
            width: parent.width
            Repeater {
                model: scene.dapps.slice(0, 4)
                delegate: ExploreRow {
                    required property var modelData
                    required property int index
                    state: scene.state
                    dapp: modelData
                    first: index === 0
                }
            }
        }
        Column {
            width: 420
            Repeater {
                model: scene.dapps.slice(12, 14)
                delegate: ExploreRow {
                    required property var modelData
                    required property int index
                    state: scene.state
                    dapp: modelData
                    compact: true
                    first: index === 0
                }
            }
        }
        Row {
            spacing: 14
            Repeater {
                model: scene.dapps.slice(12, 15)
                delegate: ExploreCard {
                    required property var modelData
                    required property int index
                    width: 230
                    state: scene.state
                    dapp: modelData
                    hover: index === 1
                }
            }
        }
    }
}
