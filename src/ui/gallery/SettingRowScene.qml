import QtQuick
import Brisel

// A settings row wide enough for its label and control side by side, and the same row too narrow,
// its control stacked under the label; a row without a sentence; the value menu with a value off
// its list.
Rectangle {
    color: Theme.bg
    Column {
        x: 24
        y: 24
        spacing: 24
        SettingRow {
            width: 620
            title: "Daily limit"
            sub: "Brisel stops spending for the day at this amount"
            ValueMenu { currentTitle: "$750"; current: 750 }
        }
        Hairline { width: 620 }
        SettingRow {
            width: 300
            title: "Daily limit"
            sub: "Brisel stops spending for the day at this amount"
            ValueMenu { currentTitle: "$750"; current: 750 }
        }
        Hairline { width: 620 }
        SettingRow {
            width: 620
            title: "Markets"
            StatusLabel { text: "Always on" }
        }
    }
}
