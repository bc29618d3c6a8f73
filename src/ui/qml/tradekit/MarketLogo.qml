import QtQuick
import Brisel

// The round logo beside a coin, token, stock, commodity or index market. The art, chosen in C++
// (MarketLogos.art): the brand mark `key` names; else, without `remote`, the app's own picture of the
// market's symbol or a built-in tile; else a picture from the network (the candidates of `remote`
// when given, else of the name) over the letter tile; and the name's first letter on a grey disc
// when nothing else applies. `key` and `remote` empty stand for none. Only the brand mark is seen
// by accessibility: callers name the market in text beside the logo.
Item {
    id: logo
    property string key: ""
    property string name
    property real size: 28
    property string remote: ""
    readonly property var art: MarketLogos.art(key, name, remote)
    readonly property string kind: art.kind

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Loader {
        anchors.fill: parent
        sourceComponent: logo.kind === "mark" ? markArt
                       : logo.kind === "resource" ? resourceArt
                       : logo.kind === "tile" ? tileArt
                       : logo.kind === "network" ? networkArt
                       : letterArt
    }

    Component {
        id: markArt
        LogoMark { name: logo.key; size: logo.size }
    }
    Component {
        id: resourceArt
        Item {
            objectName: "marketLogoResource"
            Accessible.ignored: true
            Image {
                anchors.fill: parent
                source: logo.art.source
                fillMode: Image.PreserveAspectCrop
                smooth: true
                mipmap: true
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 0.6)
            }
        }
    }
    Component {
        id: tileArt
        Rectangle {
            objectName: "marketLogoTile"
            radius: width / 2
            color: Qt.rgba(logo.art.tint.r, logo.art.tint.g, logo.art.tint.b, 0.13)
            Accessible.ignored: true
            Text {
                anchors.centerIn: parent
                visible: logo.art.flag !== ""
                text: logo.art.flag
                font.pixelSize: logo.size * 0.62
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.art.flag === ""
                name: logo.art.symbol
                size: logo.size * 0.42
                color: logo.art.tint
            }
        }
    }
    Component {
        id: networkArt
        RemoteIcon {
            urls: logo.art.urls
            size: logo.size
            placeholder: letterArt
        }
    }
    Component {
        id: letterArt
        Rectangle {
            objectName: "marketLogoLetter"
            width: logo.size
            height: logo.size
            radius: width / 2
            color: Theme.hover
            Accessible.ignored: true
            Text {
                anchors.centerIn: parent
                text: logo.art.letter
                font.pixelSize: logo.size * 0.4
                font.weight: Font.DemiBold
                color: Theme.muted
            }
        }
    }
}
