import QtQuick
import Brisel

// One of the icon button's four looks, 38 points across, turned by `spin` degrees. Looks 0 to 2 are
// painted in C++; look 3 is a foil on a faint accent disc. A change of index builds the layer
// again, so look 3's foil draws a new drift each time it comes round.
Item {
    id: face
    property int index: 0
    property real spin: 0
    property string symbol

    implicitWidth: 38
    implicitHeight: 38

    Loader {
        anchors.centerIn: parent
        sourceComponent: face.index >= 0 && face.index <= 2 ? drawn : foiled
    }
    Component {
        id: drawn
        HoloLookPaint {
            // Room around the button for the glow and the shadow.
            width: 62
            height: 62
            look: Math.max(0, Math.min(2, face.index))
            spin: face.spin
            accent: Theme.accent
        }
    }
    Component {
        id: foiled
        Item {
            width: 38
            height: 38
            HoloFoil {
                anchors.fill: parent
                radius: 19
                strength: 0.75
                base0: Qt.tint("white", Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10))
            }
            Rectangle {
                anchors.fill: parent
                radius: 19
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.20)
            }
        }
    }
    Icon {
        anchors.centerIn: parent
        name: face.symbol
        size: 14
        color: face.index === 1 ? "white" : Theme.accent
    }
}
