import QtQuick
import Brisel

// The round assistant badge: the sparkles symbol, half the badge's `size`, in the accent colour on
// a soft accent disc `size` across.
Rectangle {
    id: spark
    property real size: 24
    width: size
    height: size
    radius: size / 2
    color: TradeColor.accentSoft
    Icon {
        anchors.centerIn: parent
        name: "sparkles"
        size: spark.size * 0.5
        color: Theme.accent
    }
}
