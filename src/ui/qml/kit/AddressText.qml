import QtQuick
import QtQuick.Controls
import Brisel

// A text that may be an address. An address shows short (its first 10 characters, "…", its last 8)
// in the monospaced face until a tap shows it whole, and the next tap short again; the pointer's
// tooltip and the screen reader always get the whole of it. Any other text shows as it is, in
// `font`, and ignores taps. Both wrap to the width they are given and align to the trailing edge.
Item {
    id: root
    property string value
    property font font: Qt.application.font
    // Whether an address shows whole; the view's own state, lost when it goes away.
    property bool full: false
    readonly property bool address: AddressLook.looksLikeAddress(value)
    readonly property alias shownText: label.text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    clip: true

    Behavior on implicitHeight {
        enabled: root.address
        NumberAnimation { duration: Motion.duration(0.18); easing.type: Motion.easing(0.85) }
    }

    Text {
        id: label
        width: root.width
        text: root.address ? AddressLook.shown(root.value, root.full) : root.value
        font: root.address ? Qt.font({ family: "monospace", pointSize: Theme.pt(root.full ? 12 : 12.5) }) : root.font
        color: Theme.text
        horizontalAlignment: Text.AlignRight
        wrapMode: root.address ? Text.WrapAnywhere : Text.Wrap
    }

    HoverHandler { id: hover; enabled: root.address }
    TapHandler {
        enabled: root.address
        onTapped: root.full = !root.full
    }

    ToolTip.visible: root.address && hover.hovered
    ToolTip.delay: 600
    ToolTip.text: root.value

    Accessible.role: root.address ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.value
    Accessible.description: root.address ? "Tap to show in full" : ""
}
