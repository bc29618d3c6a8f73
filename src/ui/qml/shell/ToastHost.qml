import QtQuick
import Brisel

// Draws the current toast over a page or a sheet, `bottomInset` points above the container's bottom.
// The page's host stays empty while a sheet is open: the sheet's own host draws the toast then.
Item {
    id: host
    enum Place { Page, Sheet }
    // The app whose toast center this draws.
    property AppRoot app: null
    property int place: ToastHost.Page
    property real bottomInset: 28
    property bool reduceMotion: false
    // A sheet's host under another sheet leaves the toast to the one on top.
    property bool covered: false
    readonly property bool showing: app !== null && app.toasts.hasToast && !covered && !(place === ToastHost.Page && app.toasts.sheetsOpen > 0)
    // The toast's id while it shows here; a new id builds a new view with a fresh mark and bar.
    readonly property string shownId: showing ? app.toasts.toastId : ""

    // Covers its container (taking no input itself) so that the toast lies inside its bounds.
    anchors.fill: parent

    Repeater {
        model: host.shownId ? [host.shownId] : []
        delegate: ToastView {
            id: toast
            required property string modelData
            kind: host.app.toasts.kind
            text: host.app.toasts.text
            seconds: host.app.toasts.seconds
            onDismissed: host.app.toasts.dismiss()
            reduceMotion: host.reduceMotion
            band: host.width - 32
            anchors.horizontalCenter: parent.horizontalCenter
            y: host.height - host.bottomInset - implicitHeight
            opacity: 1
            transformOrigin: Item.Bottom
            NumberAnimation on opacity { from: 0; to: 1; duration: Motion.duration(0.42) }
            NumberAnimation on scale { from: host.reduceMotion ? 1 : 0.8; to: 1; duration: Motion.duration(0.42); easing.type: Motion.easing(0.72); easing.overshoot: Motion.overshoot(0.72) }
        }
    }
}
