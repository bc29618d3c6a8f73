import QtQuick
import Brisel

// The device calendar and whether Brisel may read it: "On" with full access, "Allow" before the
// person has answered, "Open Settings" after a no (or write-only access); without the desktop's
// calendar service, what it needs and "Unavailable".
Item {
    id: row
    // The calendar store's access: 0 unknown, 1 full, 2 write-only, 3 denied.
    property int access: 0
    property bool missing: false
    readonly property string control: missing ? "missing" : access === 1 ? "on" : access === 0 ? "allow" : "settings"
    signal allowAsked()
    signal settingsAsked()
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(34, texts.implicitHeight) + 22

    WalletSymbolTile {
        symbol: "calendar"
        size: 34
        tint: Theme.text
        anchors.verticalCenter: parent.verticalCenter
    }
    Column {
        id: texts
        x: 46
        width: Math.max(0, controls.x - x - 12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            text: "Calendar"
            font.pointSize: Theme.pt(14)
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            width: parent.width
            text: row.missing ? CalTexts.missingRowText() : "Shown in Calendar, not in chat yet"
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Item {
        id: controls
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: row.control === "on" || row.control === "missing" ? pill.implicitWidth : button.implicitWidth
        height: row.control === "on" || row.control === "missing" ? pill.implicitHeight : button.implicitHeight
        PillTag {
            id: pill
            objectName: row.control === "missing" ? "calendarMissing" : "calendarOn"
            visible: row.control === "on" || row.control === "missing"
            anchors.right: parent.right
            text: row.control === "missing" ? CalTexts.missingRowTag() : "On"
            tint: row.control === "missing" ? Theme.muted : Theme.green
            dot: row.control === "on"
        }
        OutlineButton {
            id: button
            objectName: row.control === "allow" ? "calendarAllow" : "calendarSettings"
            visible: row.control === "allow" || row.control === "settings"
            anchors.right: parent.right
            text: row.control === "allow" ? "Allow" : "Open Settings"
            onClicked: row.control === "allow" ? row.allowAsked() : row.settingsAsked()
        }
    }
}
