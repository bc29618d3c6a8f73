import QtQuick
import Brisel

// A reply's buttons, wrapping onto further lines: primary ones dark, the others in the cards'
// secondary style. A tap hands the button's place back; the thread runs it through the app model.
Flow {
    id: row
    property var actions: []
    signal run(int index)

    spacing: 8
    Repeater {
        model: row.actions
        delegate: Loader {
            required property var modelData
            required property int index
            sourceComponent: modelData.primary ? primary : plain
            Component {
                id: primary
                BlackButton {
                    objectName: "action:" + modelData.title
                    text: modelData.title
                    symbol: Ui.hasGlyph(modelData.symbol) ? modelData.symbol : ""
                    onClicked: row.run(index)
                }
            }
            Component {
                id: plain
                PlainCardButton {
                    objectName: "action:" + modelData.title
                    text: modelData.title
                    symbol: modelData.symbol
                    onClicked: row.run(index)
                }
            }
        }
    }
}
