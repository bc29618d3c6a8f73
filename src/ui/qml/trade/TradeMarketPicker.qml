import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The market picker: the market's logo, its symbol and "-USD", and a chevron that turns while the
// menu is `open`. A press asks to open or close the menu, which shows in a popup under the button.
PressStyle {
    id: picker
    objectName: "marketPicker"
    property string sym
    property bool logoKnown: false
    property bool open: false
    property var rows: []
    property string status
    property string failedText: "Couldn't reach Hyperliquid"
    property string placeholder
    property string query
    readonly property alias menuPopup: popup
    signal toggled()
    signal dismissed()
    signal queryEdited(string query)
    signal picked(string coin)

    pressedScale: 0.98
    leftPadding: 6
    rightPadding: 11
    implicitHeight: 38
    onClicked: toggled()

    contentItem: Row {
        spacing: 8
        MarketLogo {
            anchors.verticalCenter: parent.verticalCenter
            name: picker.sym
            key: picker.logoKnown ? picker.sym : ""
            size: 22
        }
        Text {
            objectName: "pickerTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: picker.sym + "-USD"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(15)
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 11
            color: Theme.muted
            rotation: picker.open ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: Motion.duration(0.25); easing.type: Motion.easing(1.0) } }
        }
    }
    background: Rectangle {
        radius: 10
        color: picker.down || picker.hovered ? Theme.hover : Theme.bg
        border.width: 1
        border.color: Theme.border
    }

    Popup {
        id: popup
        objectName: "marketMenuPopup"
        y: picker.height + 6
        padding: 0
        focus: true
        visible: picker.open && picker.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: picker.dismissed()
        background: Rectangle {
            radius: 12
            color: Theme.bg
            border.width: 1
            border.color: Theme.border
        }
        contentItem: Loader {
            active: popup.visible
            focus: true
            sourceComponent: TradeMarketMenu {
                rows: picker.rows
                status: picker.status
                failedText: picker.failedText
                placeholder: picker.placeholder
                query: picker.query
                onQueryEdited: (q) => picker.queryEdited(q)
                onPicked: (coin) => picker.picked(coin)
            }
        }
    }
}
