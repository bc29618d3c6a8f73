import QtQuick
import Brisel

// The hero pill: live, pressed and disabled, hugging its label; and stretched to a full width.
Rectangle {
    color: Theme.bg
    Column {
        x: 32
        y: 28
        spacing: 26
        Row {
            spacing: 24
            GradientPill { text: "Create a wallet"; symbol: "plus" }
            GradientPill { text: "Create a wallet"; symbol: "plus"; down: true }
            GradientPill { text: "Create a wallet"; symbol: "plus"; enabled: false }
        }
        GradientPill { full: true; width: 420; text: "Create a wallet" }
    }
}
