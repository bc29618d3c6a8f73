import QtQuick
import Brisel

// A page built from the page kit: head with trailing buttons, tabs, a segmented control and charts.
Rectangle {
    color: Theme.bg
    Page {
        anchors.fill: parent
        title: "Earn"
        subtitle: "Put idle balances to work and follow what they make."
        tabs: [["markets", "Markets"], ["positions", "Positions"], ["history", "History"]]
        tab: "markets"
        trailing: Component {
            Row {
                spacing: 8
                OutlineButton { text: "Refresh" }
                AccentButton { text: "Deposit" }
            }
        }
        body: Component {
            Column {
                spacing: 18
                Segmented { options: [["1d", "1D"], ["1w", "1W"], ["1m", "1M"], ["1y", "1Y"], ["all", "All"]]; selection: "1m" }
                Row {
                    spacing: 24
                    Rectangle {
                        width: 300; height: 140; radius: Theme.radius; color: Theme.subtle; border.color: Theme.border
                        LineChart { anchors.fill: parent; anchors.margins: 12; values: [3, 4, 3.6, 5, 4.8, 6.2, 5.9, 7.4, 7.1, 8]; color: Theme.green; fill: true }
                    }
                    Rectangle {
                        width: 300; height: 140; radius: Theme.radius; color: Theme.subtle; border.color: Theme.border
                        LineChart { anchors.fill: parent; anchors.margins: 12; values: [9, 8.2, 8.6, 7.1, 7.4, 5.2, 5.8, 4.1]; color: Theme.red; fill: false }
                    }
                    Rectangle {
                        width: 200; height: 140; radius: Theme.radius; color: Theme.subtle; border.color: Theme.border
                        LineChart { anchors.fill: parent; anchors.margins: 12; values: [2, 2, 2, 2]; color: Theme.accent; fill: true }
                    }
                }
                Row {
                    spacing: 10
                    Repeater {
                        model: ["plus", "folder", "bolt", "chart.bar.xaxis", "leaf", "dollarsign.square", "safari", "calendar", "wallet.bifold", "puzzlepiece.extension", "doc", "gearshape", "checkmark", "doc.on.doc.fill", "exclamationmark", "questionmark.square.dashed", "sidebar.left"]
                        delegate: Icon { required property string modelData; name: modelData; size: 20 }
                    }
                }
                Column {
                    spacing: 4
                    Text { text: "Newsreader Regular 20"; font.family: Theme.serifRegular; font.pixelSize: 20; color: Theme.text }
                    Text { text: "Newsreader Medium 20"; font.family: Theme.serifMedium; font.pixelSize: 20; color: Theme.text }
                    Text { text: "Newsreader Display Light 34"; font.family: Theme.displayLight; font.pixelSize: 34; color: Theme.text }
                    Text { text: "Newsreader Display Light Italic 34"; font.family: Theme.displayLightItalic; font.pixelSize: 34; color: Theme.text }
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: [Theme.bg, Theme.subtle, Theme.hover, Theme.border, Theme.text, Theme.muted, Theme.faint, Theme.hint, Theme.accent, Theme.green, Theme.red, Theme.amber, Theme.disabledFill, Theme.disabledText]
                        delegate: Rectangle { required property color modelData; width: 40; height: 40; radius: 8; color: modelData; border.color: Theme.border }
                    }
                }
            }
        }
    }
}
