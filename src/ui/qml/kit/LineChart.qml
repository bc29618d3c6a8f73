import QtQuick
import QtQuick.Shapes
import Brisel

// A sparkline of `values` across the whole item, with an optional soft fill under the line.
Item {
    id: chart
    property var values: []
    property color color: Theme.text
    property bool fill: false

    readonly property var points: Ui.chartPoints(values, width, height)
    readonly property var area: Ui.chartArea(values, width, height)

    Shape {
        anchors.fill: parent
        visible: chart.fill && chart.points.length > 0
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: chart.height
                GradientStop { position: 0; color: Qt.rgba(chart.color.r, chart.color.g, chart.color.b, 0.14) }
                GradientStop { position: 1; color: Qt.rgba(chart.color.r, chart.color.g, chart.color.b, 0) }
            }
            PathPolyline { path: chart.area }
        }
    }
    Shape {
        anchors.fill: parent
        visible: chart.points.length > 1
        ShapePath {
            strokeColor: chart.color
            strokeWidth: 1.6
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            miterLimit: 10
            PathPolyline { path: chart.points }
        }
    }
}
