import QtQuick
import Brisel

// A sheet's own toast host. While the sheet shows, it counts among the open sheets, so the page's
// host stays empty and a toast raised meanwhile is drawn inside the sheet, `bottomInset` points above
// its bottom: 84 over a sheet's footer, 22 without one. A sheet opened over it (the password dialog
// over the approval sheet) draws the toast instead, until it closes.
ToastHost {
    id: host
    property bool active: visible
    readonly property bool counted: active && app !== null
    // The toast center this sheet counted itself in, so that it leaves the same one.
    property QtObject countedIn: null
    property int depth: 0  // how many sheets were open once this one counted itself

    covered: countedIn !== null && countedIn.sheetsOpen > depth

    place: ToastHost.Sheet
    bottomInset: 84

    function recount() {
        const next = counted ? app.toasts : null
        if (next === countedIn) return
        if (countedIn !== null) countedIn.sheetClosed()
        countedIn = next
        if (countedIn !== null) {
            countedIn.sheetOpened()
            depth = countedIn.sheetsOpen
        }
    }
    onCountedChanged: recount()
    onAppChanged: recount()
    Component.onCompleted: recount()
    Component.onDestruction: if (countedIn !== null) countedIn.sheetClosed()
}
