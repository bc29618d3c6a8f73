import QtQuick
import Brisel

// The markets card's style picker: with a stored look ("spotlight") its tile is marked; with a
// stored text that names no look ("Holo", wrong case) no tile is.
Rectangle {
    color: Theme.bg
    Row {
        x: 24
        y: 24
        spacing: 32
        Repeater {
            model: [["Stored: spotlight", "spotlight"], ["Stored: “Holo” (no such look)", "Holo"]]
            delegate: Column {
                required property var modelData
                spacing: 10
                Text { text: modelData[0]; font.pointSize: Theme.pt(12); font.weight: Font.Medium; color: Theme.muted }
                MarketStylePicker {
                    width: 360
                    styles: [
                        { raw: "holo", title: "Holo", icon: "sparkles" },
                        { raw: "stocks", title: "Stocks", icon: "list.bullet" },
                        { raw: "swipe", title: "Swipe", icon: "rectangle.split.3x1" },
                        { raw: "heatmap", title: "Heatmap", icon: "square.grid.2x2" },
                        { raw: "spotlight", title: "Spotlight", icon: "chart.xyaxis.line" },
                        { raw: "headline", title: "Headline", icon: "text.quote" },
                        { raw: "rings", title: "Rings", icon: "circle.circle" },
                        { raw: "moodBar", title: "Mood bar", icon: "chart.bar" },
                        { raw: "dial", title: "Dial", icon: "gauge.with.needle" },
                    ]
                    selected: modelData[1]
                }
            }
        }
    }
}
