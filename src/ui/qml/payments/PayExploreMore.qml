import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brisel

// The way into further services under the services tab: "Explore more <label>" and a search button,
// both opening the searchable sheet of `items`. Each opening builds the sheet afresh.
RowLayout {
    id: more
    property AppRoot app: null
    property string label
    property var items: []
    property bool open: false
    // The sheet while it shows, else null.
    readonly property Item sheet: loader.item

    width: parent ? parent.width : implicitWidth
    spacing: 8

    PayExploreButton {
        objectName: "exploreMore"
        Layout.fillWidth: true
        text: "Explore more " + more.label
        onClicked: more.open = true
    }
    PayExploreButton {
        objectName: "exploreSearch"
        symbol: "magnifyingglass"
        Accessible.name: "Search " + more.label
        onClicked: more.open = true
    }

    Popup {
        id: popup
        objectName: "exploreSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        focus: true
        visible: more.open && more.Window.window !== null
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: more.open = false
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }
        background: Item {}
        contentItem: Loader {
            id: loader
            active: popup.visible
            focus: true
            sourceComponent: PayExploreSheet {
                app: more.app
                label: more.label
                items: more.items
                onDismiss: popup.close()
            }
        }
    }
}
