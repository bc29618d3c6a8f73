import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The composer's choice of where replies are made. Its label shows the mode (the on-device model's
// label, or "Private Cloud"); its menu switches between the two modes and leads to the on-device
// models and the Private Cloud settings.
T.AbstractButton {
    id: menu
    // The app: its cloud status and, for the settings link, its model.
    property AppRoot app: null
    // The on-device model's short label (its name, and its percentage while downloading).
    property string deviceLabel
    readonly property bool cloud: app !== null && app.cloud.cloudMode
    readonly property alias popup: popup
    signal showModels()
    // Every row is as wide as the widest (at least 270 points), so a long mode detail stays inside.
    readonly property real rowWidth: Math.max(270, deviceRow.implicitWidth, cloudRow.implicitWidth)

    hoverEnabled: true
    rightPadding: 6
    implicitWidth: label.implicitWidth + rightPadding
    implicitHeight: label.implicitHeight
    Tip { visible: parent.hovered && !popup.opened; delay: 600; text: "On-device or Private Cloud" }
    onClicked: popup.opened ? popup.close() : popup.open()

    contentItem: Row {
        id: label
        spacing: 4
        Icon {
            visible: menu.cloud
            name: "lock.shield"
            size: 11
            font.weight: Font.Medium
            color: Theme.faint
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "modeLabel"
            text: menu.cloud ? "Private Cloud" : menu.deviceLabel
            font.pointSize: Theme.pt(12.5)
            color: Theme.faint
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component ModeRow: MenuRowStyle {
        id: row
        property string symbol
        property string title
        property string detail
        width: menu.rowWidth
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7
        contentItem: Row {
            spacing: 10
            Icon { name: row.symbol; size: 14; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text { text: row.title; font.pixelSize: 13; color: Theme.text }
                Text { visible: row.detail.length > 0; text: row.detail; font.pixelSize: 11; color: Theme.muted }
            }
        }
    }

    Popup {
        id: popup
        focus: true
        y: -height - 6
        padding: 6
        background: Rectangle { radius: 12; color: Theme.bg; border.width: 1; border.color: Theme.border }
        contentItem: Column {
            spacing: 2
            ModeRow {
                id: deviceRow
                objectName: "modeDevice"
                symbol: menu.cloud ? "laptopcomputer" : "checkmark"
                title: "On-device"
                detail: menu.app ? menu.app.cloud.modeDetail("device") : ""
                onClicked: { popup.close(); menu.app.cloud.pick("device") }
            }
            ModeRow {
                id: cloudRow
                objectName: "modeCloud"
                symbol: menu.cloud ? "checkmark" : "lock.shield"
                title: "Private Cloud"
                detail: menu.app ? menu.app.cloud.modeDetail("cloud") : ""
                onClicked: { popup.close(); menu.app.cloud.pick("cloud") }
            }
            Hairline { width: menu.rowWidth }
            ModeRow {
                objectName: "modeModels"
                symbol: "cpu"
                title: "On-device models"
                onClicked: { popup.close(); menu.showModels() }
            }
            ModeRow {
                objectName: "modeSettings"
                symbol: "gearshape"
                title: "Private Cloud settings"
                onClicked: { popup.close(); menu.app.model.openPage("settings", "cloud") }
            }
        }
    }
    FocusRing {}
}
