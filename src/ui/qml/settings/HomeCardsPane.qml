import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The settings' home pane: which cards the home page shows (each switch writes its setting at once
// and says what it means), and under Markets, while it is on, the markets card's style picker.
Column {
    id: pane
    objectName: "settingsHome"
    property AppRoot app: null
    readonly property var settings: app ? app.homeSettings : null
    signal switched(string which, bool on)

    spacing: 0

    component HomeSwitch: Switch {
        property string which
        onToggled: pane.switched(which, checked)
    }

    SettingRow {
        width: pane.width
        title: "Balance"
        sub: "Your wallets' total, on the home screen"
        HomeSwitch {
            objectName: "balanceSwitch"
            which: "balance"
            Accessible.name: "Balance"
            checked: !!pane.settings && pane.settings.showBalance
            onToggled: pane.settings.showBalance = checked
        }
    }
    Hairline {}
    SettingRow {
        width: pane.width
        title: "Markets"
        sub: "Live prices on Home"
        HomeSwitch {
            objectName: "marketsSwitch"
            which: "markets"
            Accessible.name: "Markets"
            checked: !!pane.settings && pane.settings.showMarkets
            onToggled: pane.settings.showMarkets = checked
        }
    }
    Column {
        id: style
        objectName: "cardStyle"
        readonly property bool shown: !!pane.settings && pane.settings.showMarkets
        width: pane.width
        spacing: 8
        visible: opacity > 0
        opacity: shown ? 1 : 0
        height: shown ? implicitHeight + 14 : 0
        clip: true
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.3) } }
        Text {
            text: "Card style"
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        MarketStylePicker {
            objectName: "cardStylePicker"
            width: style.width
            styles: pane.settings ? pane.settings.marketStyles : []
            selected: pane.settings ? pane.settings.marketStyle : ""
            onPicked: (raw) => pane.settings.marketStyle = raw
        }
    }
    Hairline {}
    SettingRow {
        width: pane.width
        title: "Today"
        sub: "To-dos and events for today"
        HomeSwitch {
            objectName: "todaySwitch"
            which: "today"
            Accessible.name: "Today"
            checked: !!pane.settings && pane.settings.showToday
            onToggled: pane.settings.showToday = checked
        }
    }
}
