import QtQuick
import Brisel

// Suggested prompts as wrapping chips; a chip sends its whole prompt as the user's next message.
WrapRow {
    id: card
    objectName: "suggestionsCard"
    property var value
    property AppModel model: null
    spacing: 8
    lineSpacing: 8
    clampWide: true
    Repeater {
        model: card.value.prompts
        delegate: ChipStyle {
            required property var modelData
            text: modelData.label
            onClicked: if (card.model) card.model.sendText(modelData.prompt)
        }
    }
}
