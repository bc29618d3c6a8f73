import QtQuick
import Brisel

// The one notice of every sample-only card: nothing of the card is drawn.
ChatCard {
    objectName: "demoOnly"
    hasHead: true
    head: [
        Icon { name: "info.circle"; size: 14; color: Theme.muted; anchors.verticalCenter: parent ? parent.verticalCenter : undefined },
        Text { text: "Example only"; font.pointSize: Theme.pt(13.5); font.weight: Font.Medium; color: Theme.text }
    ]
    Text {
        width: parent.width
        text: "This card shows sample data and isn\u2019t connected to your accounts."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.muted
    }
}
