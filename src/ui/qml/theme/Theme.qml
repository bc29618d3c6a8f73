pragma Singleton
import QtQuick

// The window's colours (light only, fixed sRGB), its shared corner radius and its type faces.
QtObject {
    readonly property color bg: "#FFFFFF"
    readonly property color subtle: "#FAFAF9"
    readonly property color hover: "#F5F5F4"
    readonly property color border: "#ECECEB"
    readonly property color text: "#121212"
    readonly property color muted: "#6B6B6B"
    readonly property color faint: "#A3A3A3"
    readonly property color hint: "#737373"
    readonly property color accent: "#4E1F96"
    readonly property color green: "#15803D"
    readonly property color red: "#C53030"
    readonly property color amber: "#A16207"
    readonly property real radius: 14
    readonly property color disabledFill: "#EFEFED"
    readonly property color disabledText: "#76766F"

    // The serif faces: medium weight has its own face, every other weight the regular one.
    readonly property string serifRegular: "Newsreader-Regular"
    readonly property string serifMedium: "Newsreader-Medium"
    readonly property string displayLight: "NewsreaderDisplay-Light"
    readonly property string displayLightItalic: "NewsreaderDisplay-LightItalic"
    readonly property string symbols: "BriselSymbols"
    readonly property string symbolsFilled: "BriselSymbols-Fill"

    // Sizes are given in window points; a font's point size is three quarters of that at Qt's
    // logical 96 dots an inch, which keeps half-point sizes such as 13.5 exact.
    function pt(points) { return points * 0.75 }

    // The cards' monospaced face (the system's), and the colour of a card's tone.
    readonly property string monoFamily: "monospace"
    readonly property color lilac: Qt.rgba(142 / 255, 115 / 255, 207 / 255, 1)
    function cardTone(name) {
        switch (name) {
        case "accent": return accent
        case "lilac": return lilac
        case "green": return green
        case "red": return red
        case "amber": return amber
        default: return text
        }
    }

    // A colour named by the state code ("red", "green", "faint", "muted", "hint"; anything else: text).
    function tone(name) {
        switch (name) {
        case "red": return red
        case "green": return green
        case "faint": return faint
        case "muted": return muted
        case "hint": return hint
        default: return text
        }
    }
}
