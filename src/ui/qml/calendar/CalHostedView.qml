import QtQuick
import Brisel

// The page's view of its mode: the week, the month or the board. A new identity (another mode,
// week or month) builds the view anew, which comes in with a fade and a slide of 24 points from the
// side of the last step.
Item {
    id: host
    property AppRoot app: null
    property string mode: "week"
    property string viewKey
    property int step: 1
    property var items: null
    property var days: []
    property var cursor
    property bool compact: false
    signal pick(var date)
    signal monthDay(var date)
    signal open(var item)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    height: implicitHeight

    Loader {
        id: loader
        objectName: "hostedView"
        width: host.width
        property string identity: host.mode + ":" + host.viewKey
        onIdentityChanged: { active = false; active = true }
        sourceComponent: host.mode === "month" ? month : host.mode === "board" ? board : week
        onLoaded: { item.opacity = 0; item.x = host.step * 24; entrance.restart() }
        ParallelAnimation {
            id: entrance
            NumberAnimation { target: loader.item; property: "opacity"; to: 1; duration: Motion.duration(0.3) }
            NumberAnimation { target: loader.item; property: "x"; to: 0; duration: Motion.duration(0.3); easing.type: Motion.easing(1.0) }
        }
    }
    Component {
        id: week
        CalWeekView {
            objectName: "weekView"
            width: host.width
            app: host.app
            items: host.items
            days: host.days
            compact: host.compact
            selected: host.cursor
            onPick: (date) => host.pick(date)
            onOpen: (item) => host.open(item)
        }
    }
    Component {
        id: month
        CalMonthView {
            objectName: "monthView"
            width: host.width
            app: host.app
            items: host.items
            cursor: host.cursor
            compact: host.compact
            onDay: (date) => host.monthDay(date)
            onOpen: (item) => host.open(item)
        }
    }
    Component {
        id: board
        CalBoard {
            objectName: "boardView"
            width: host.width
            app: host.app
            items: host.items
            compact: host.compact
            onOpen: (item) => host.open(item)
        }
    }
}
