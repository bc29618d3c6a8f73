import QtQuick
import Brisel

// Suggested prompts as wrapping chips; a chip sends its whole prompt as the user's next message.
WrapRow {
    id: card
    objectName: "suggestionsCard"
    property var value
    // A chip asks for its prompt to be sent.
    signal asked(string prompt)
    spacing: 8
    lineSpacing: 8
    clampWide: true
    Repeater {
        model: card.value.prompts
        delegate: ChipStyle {
            required property var modelData
            text: modelData.label
            onClicked: card.asked(modelData.prompt)
        }
    }
}
