pragma Singleton
import QtQuick

// The pale tints and the two level colours of the market and money screens (fixed sRGB): the order
// book's bid and ask rows, the order ticket, the spark badge's disc, and the chart's support and
// resistance lines.
QtObject {
    readonly property color greenSoft: "#F0FAF3"
    readonly property color redSoft: "#FDF2F2"
    readonly property color amberSoft: "#FEF9EC"
    readonly property color accentSoft: "#F4F0FA"
    readonly property color support: "#2563EB"
    readonly property color resistance: "#7C3AED"
}
