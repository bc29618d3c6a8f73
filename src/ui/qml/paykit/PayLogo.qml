import QtQuick
import Brisel

// The logo of a payee or a service, `size` across: the app's mark or a logo of the logo tables
// (letter case ignored), a symbol tile for a few payee names, else a plain disc in one of six
// gradients picked from the name as written. It never shows a letter.
Item {
    id: logo
    property string name
    property real size: 24
    readonly property var look: Logos.payLogo(name)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // Made only for the kinds that show them: a list of many logos makes discs alone.
    Loader {
        active: logo.look.kind === "brisel" || logo.look.kind === "round" || logo.look.kind === "app"
        sourceComponent: Component {
            LogoMark {
                name: logo.name
                size: logo.size
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: logo.look.kind === "symbol"
        sourceComponent: Component {
            Rectangle {
                objectName: "logoSymbolTile"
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

    // The disc's diagonal gradient: a vertical one turned by 45 degrees, running between the colours
    // the corner-to-corner gradient has where the diagonal meets the circle.
    Rectangle {
        objectName: "logoDisc"
        visible: logo.look.kind === "disc"
        anchors.fill: parent
        radius: width / 2
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0; color: logo.look.discStart }
            GradientStop { position: 1; color: logo.look.discEnd }
        }
    }
    Rectangle {
        visible: logo.look.kind === "disc"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.06)
    }
}
