import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The search field that also takes site addresses: Return runs the page's submit; the clear button
// shows while there is text. The outline follows the keyboard focus.
Rectangle {
    id: search
    property ExploreState state: null
    readonly property alias field: input

    implicitWidth: 240
    implicitHeight: 36
    radius: 10
    color: Theme.hover
    border.width: 1
    border.color: input.activeFocus ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.25) : "transparent"
    Behavior on border.color { ColorAnimation { duration: Motion.duration(0.15) } }
    // In the compact layout the field is part of the tab's body, which the first typed letter
    // rebuilds on All: the new field keeps the keyboard.
    Component.onCompleted: if (state && state.compact && state.q.length > 0) input.forceActiveFocus()

    Row {
        x: 12
        width: parent.width - 24
        height: parent.height
        spacing: 8
        Icon { id: glass; name: "magnifyingglass"; size: 13; color: Theme.faint; anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: input
            objectName: "exploreSearchField"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glass.width - (clear.visible ? clear.width + 8 : 0) - 8
            background: null
            padding: 0
            text: search.state ? search.state.q : ""
            placeholderText: "Search or type a site"
            placeholderTextColor: Theme.faint
            font.pointSize: Theme.pt(14)
            color: Theme.text
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onTextEdited: if (search.state) search.state.q = text
            onAccepted: if (search.state) search.state.submit()
        }
        PressStyle {
            id: clear
            objectName: "clearSearch"
            visible: search.state && search.state.q.length > 0
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Clear search"
            contentItem: Icon { name: "xmark.circle.fill"; size: 13; color: Theme.faint }
            onClicked: search.state.q = ""
        }
    }
}
