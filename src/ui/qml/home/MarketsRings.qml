import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Brisel

// The rings look: four concentric rings, Bitcoin outermost, each closed in proportion to the size
// of its coin's move (whole at 5 %), beside a legend with the signed changes.
CardSurface {
    id: face
    property HomeMarketsFigures figures: null
    readonly property var coins: figures ? figures.coins : []

    implicitHeight: Math.max(118, legend.implicitHeight + 14) + 32

    RowLayout {
        x: 16
        y: 16
        width: face.width - 32
        spacing: 16
        Item {
            Layout.preferredWidth: 118
            Layout.preferredHeight: 118
            Layout.alignment: Qt.AlignVCenter
            Repeater {
                model: face.coins
                delegate: Shape {
                    id: ring
                    required property var modelData
                    required property int index
                    readonly property real diameter: 112 - 24 * index
                    readonly property color tone: modelData.ringColour !== "" ? modelData.ringColour : Theme.text
                    property real fraction: modelData.ring
                    objectName: "ring:" + modelData.symbol
                    Behavior on fraction { NumberAnimation { duration: Motion.duration(0.8); easing.type: Easing.OutCubic } }
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath {
                        strokeColor: Qt.rgba(ring.tone.r, ring.tone.g, ring.tone.b, 0.16)
                        strokeWidth: 9
                        fillColor: "transparent"
                        capStyle: ShapePath.FlatCap
                        PathAngleArc { centerX: 59; centerY: 59; radiusX: ring.diameter / 2; radiusY: ring.diameter / 2; startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        strokeColor: ring.fraction > 0 ? ring.tone : "transparent"
                        strokeWidth: 9
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc { centerX: 59; centerY: 59; radiusX: ring.diameter / 2; radiusY: ring.diameter / 2; startAngle: -90; sweepAngle: 360 * ring.fraction }
                    }
                }
            }
        }
        Column {
            id: legend
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            topPadding: 14
            spacing: 9
            Repeater {
                model: face.coins
                delegate: RowLayout {
                    required property var modelData
                    width: legend.width
                    spacing: 6
                    Rectangle {
                        width: 7
                        height: 7
                        radius: 3.5
                        color: modelData.ringColour !== "" ? modelData.ringColour : Theme.text
                    }
                    MarketLogo { key: modelData.logoKey; name: modelData.symbol; size: 16 }
                    MarketText { text: modelData.symbol; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                    MarketText {
                        text: modelData.change
                        font.weight: Font.DemiBold
                        color: modelData.up ? Theme.green : Theme.red
                    }
                }
            }
        }
    }
}
