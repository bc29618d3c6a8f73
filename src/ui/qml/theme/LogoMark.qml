import QtQuick
import Brisel

// The logo of a named service, token, chain or app in a square tile: the app's mark for its own
// name, a round logo or an app tile for the names the logo tables know, and otherwise the name's
// initial on a neutral tile (a circle below 32 points, a rounded square from 32 up).
Item {
    id: logo
    property string name
    property real size: 28
    readonly property var tile: Logos.tile(name)

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // The app's mark.
    Rectangle {
        visible: logo.tile.kind === "brisel"
        anchors.fill: parent
        radius: logo.size * 0.28
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
        BriselMark {
            anchors.centerIn: parent
            color: Theme.accent
            markHeight: logo.size * 0.34
        }
    }

    // A round logo: the picture filled into a circle with a faint inner ring.
    Item {
        visible: logo.tile.kind === "round"
        anchors.fill: parent
        Rectangle {
            id: roundClip
            anchors.fill: parent
            radius: width / 2
            clip: true
            color: "transparent"
            layer.enabled: logo.tile.kind === "round"
            Image {
                anchors.fill: parent
                visible: logo.tile.source !== ""
                source: logo.tile.kind === "round" ? logo.tile.source : ""
                fillMode: Image.PreserveAspectCrop
                smooth: true
                mipmap: true
            }
            Icon {
                anchors.fill: parent
                visible: logo.tile.source === ""
                name: "circle.dashed"
                size: logo.size
                color: Theme.faint
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.06)
        }
    }

    // An app tile: the picture fitted inside a padded rounded square.
    Rectangle {
        visible: logo.tile.kind === "app"
        anchors.fill: parent
        radius: logo.size * 0.28
        color: Theme.bg
        border.width: 1
        border.color: Theme.border
        Image {
            anchors.fill: parent
            anchors.margins: logo.size * 0.22
            visible: logo.tile.source !== ""
            source: logo.tile.kind === "app" ? logo.tile.source : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        Icon {
            anchors.fill: parent
            anchors.margins: logo.size * 0.22
            visible: logo.tile.source === ""
            name: "circle.dashed"
            size: logo.size * 0.56
            color: Theme.faint
        }
    }

    // The initial on a neutral tile.
    Rectangle {
        objectName: "initialTile"
        visible: logo.tile.kind === "initial"
        anchors.fill: parent
        radius: logo.size >= 32 ? logo.size * 0.28 : logo.size / 2
        color: Theme.hover
        Text {
            anchors.centerIn: parent
            text: logo.tile.initial
            font.pixelSize: logo.size * 0.4
            font.weight: Font.DemiBold
            color: Theme.muted
        }
    }
}
