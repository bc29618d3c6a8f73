import QtQuick
import Brisel

// The logo of a payee or a service, `size` across: the app's mark or a logo of the logo tables
// (letter case ignored), a symbol tile for a few payee names, else a plain disc in one of six
// gradients picked from the name as written. It never shows a letter.
// The disc is the logo item itself, one shared picture, and the other kinds are made by one loader
// only when they show: a list of many logos makes two items a logo.
PayDisc {
    id: logo
    property string name
    property real size: 24
    readonly property var look: Logos.payLogo(name)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    drawn: look.kind === "disc"
    start: look.discStart
    end: look.discEnd

    Loader {
        active: !logo.drawn
        sourceComponent: logo.look.kind === "symbol" ? symbolTile : markTile
    }
    Component {
        id: markTile
        LogoMark {
            name: logo.name
            size: logo.size
        }
    }
    Component {
        id: symbolTile
        Rectangle {
            objectName: "logoSymbolTile"
            width: logo.size
            height: logo.size
            radius: logo.size * 0.28
            color: Theme.hover
            Icon {
                anchors.centerIn: parent
                name: logo.look.symbol
                size: logo.size * 0.4
                font.weight: Font.Medium
                color: Theme.muted
            }
        }
    }
}
