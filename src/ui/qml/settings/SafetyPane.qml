import QtQuick
import Brisel

// The settings' safety pane: the daily spending limit (lowered at once, raised only after the
// wallet password), the checks that are always on, and a note of the limit. The limit is read
// again each time the pane is shown.
Column {
    id: pane
    objectName: "settingsSafety"
    property AppRoot app: null
    readonly property SafetySettingsState state: app ? app.safetySettings(pane) : null

    spacing: 0
    Component.onCompleted: if (visible && state) state.refresh()
    onVisibleChanged: if (visible && state) state.refresh()

    SettingRow {
        width: pane.width
        title: "Daily limit"
        sub: "Brisel stops spending for the day at this amount"
        ValueMenu {
            objectName: "dailyLimitMenu"
            options: pane.state ? pane.state.options : []
            current: pane.state ? pane.state.daily : 0
            currentTitle: pane.state ? pane.state.dailyText : ""
            onPicked: (value) => pane.state.choose(value)
        }
    }
    Hairline {}
    SettingRow {
        width: pane.width
        title: "Hazard scan, injection shield, approval limits"
        sub: "Checks every transaction before you approve"
        StatusLabel { text: "Always on" }
    }
    Hairline {}
    SettingRow {
        width: pane.width
        title: "Approve with your wallet password"
        sub: "Your keys never leave this computer"
        StatusLabel { text: "Always on" }
    }
    Item { width: 1; height: 18 }
    NoteBox {
        id: note
        objectName: "dailyLimitNote"
        width: pane.width
        symbol: "checkmark.shield"
        tint: Theme.muted
        text: pane.state ? pane.state.note : ""
        Behavior on text {
            SequentialAnimation {
                NumberAnimation { target: note; property: "opacity"; to: 0; duration: Motion.duration(0.25) }
                PropertyAction {}
                NumberAnimation { target: note; property: "opacity"; to: 1; duration: Motion.duration(0.25) }
            }
        }
    }
}
