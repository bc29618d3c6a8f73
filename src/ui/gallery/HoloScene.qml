import QtQuick
import Brisel

// The holo kit: prompt cards in both sizes (a long title too), the four looks of the icon button, the
// progress bar at several values, the wash and a bare foil.
Rectangle {
    color: Theme.bg
    Column {
        x: 24
        y: 24
        spacing: 18
        width: 420
        HoloPromptCard {
            width: 420
            image: "pebra-flight"
            title: "Fly offline"
            subtitle: "Brisel 1.2, 2.27 GB"
            symbol: "arrow.down"
        }
        HoloPromptCard {
            width: 248
            compact: true
            image: "pebra-flight"
            title: "Create your wallet"
            subtitle: "Keys made on this computer"
            symbol: "arrow.right"
        }
        HoloPromptCard {
            width: 300
            image: "no-such-picture"
            title: "A title far too long to fit on one line of this card"
            subtitle: "The subtitle is cut at its end as well when it is long"
            symbol: "arrow.right"
        }
        Row {
            spacing: 18
            Repeater {
                model: 4
                delegate: HoloLook {
                    required property int modelData
                    index: modelData
                    spin: 30
                    symbol: "arrow.down"
                }
            }
            HoloIconButton { symbol: "pause.fill"; label: "Pause download" }
        }
        Column {
            spacing: 10
            width: 300
            HoloBar { width: 300; value: 0 }
            HoloBar { width: 300; value: 0.35 }
            HoloBar { width: 300; value: 1 }
            HoloBar { width: 300; value: 1.7 }
        }
    }
    HoloWash {
        x: 480
        y: 24
        width: 300
        height: 180
    }
    HoloFoil {
        x: 480
        y: 224
        width: 300
        height: 120
        radius: 18
        strength: 1
        base0: "#2A1A50"
        base1: "#6A5A90"
        base2: "#2A1A50"
    }
}
