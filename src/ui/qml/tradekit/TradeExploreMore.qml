import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brisel

// The foot of a list page: "Explore more <label>" and a search button, both opening the catalogue
// sheet of `items` over the window. The sheet asks its questions through the app's model.
Item {
    id: more
    property string label
    property var items: []
    property AppRoot app: null
    property bool open: false

    implicitHeight: 36 + 40
    implicitWidth: 320

    Row {
        y: 36
        width: parent.width
        spacing: 8
        TradeSmallButton {
            objectName: "exploreMore"
            width: parent.width - search.width - parent.spacing
            kind: "plain"
            buttonHeight: 40
            text: "Explore more " + more.label
            onClicked: more.open = true
        }
        TradeSmallButton {
            id: search
            objectName: "exploreSearchButton"
            kind: "plain"
            buttonHeight: 40
            Accessible.name: "Search " + more.label
            contentItem: Icon {
                name: "magnifyingglass"
                size: 14
                width: 18
                color: Theme.text
            }
            onClicked: more.open = true
        }
    }

    Popup {
        id: popup
        objectName: "exploreSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        visible: more.open && more.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: more.open = false
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            active: more.open
            sourceComponent: TradeExploreSheet {
                label: more.label
                items: more.items
                model: more.app ? more.app.model : null
                height: Math.max(600, implicitHeight)
                onDismiss: more.open = false
            }
        }
    }
}
