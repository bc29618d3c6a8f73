import QtQuick
import Brisel

// A logo from the network: the placeholder until the first candidate address that yields a picture
// takes its place, fading in. A candidate already in memory shows at once, without the fade. When
// the list changes, the picture found for the old list stays until one for the new list arrives.
// The loader hands the picture cropped to a circle; a faint ring is drawn over it.
Item {
    id: icon
    property var urls: []
    property real size: 28
    property Component placeholder: null
    // Read once per list, as the load starts: the first candidate the loader holds in memory.
    readonly property string memory: MarketLogos.memorySource(urls)
    readonly property string load: MarketLogos.loadSource(urls)
    readonly property bool showing: front.ready || back.ready

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Loader {
        anchors.fill: parent
        active: !icon.showing && icon.placeholder !== null
        sourceComponent: icon.placeholder
    }
    // The picture of the list before, until the new list's arrives.
    Image {
        id: back
        readonly property bool ready: status === Image.Ready && implicitWidth > 0
        anchors.fill: parent
        visible: !front.ready && ready
        fillMode: Image.PreserveAspectCrop
        smooth: true
        mipmap: true
    }
    Image {
        id: front
        objectName: "remoteIconImage"
        // A load that no candidate answered finishes without a picture: not ready.
        readonly property bool ready: status === Image.Ready && implicitWidth > 0
        anchors.fill: parent
        source: icon.memory !== "" ? icon.memory : icon.load
        asynchronous: icon.memory === ""
        fillMode: Image.PreserveAspectCrop
        smooth: true
        mipmap: true
        opacity: ready ? 1 : 0
        Behavior on opacity {
            enabled: icon.memory === ""
            NumberAnimation { duration: Motion.duration(0.2); easing.type: Motion.easing(1) }
        }
        onReadyChanged: if (ready) back.source = source
    }
    Rectangle {
        anchors.fill: parent
        visible: icon.showing
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 0.6)
    }
}
