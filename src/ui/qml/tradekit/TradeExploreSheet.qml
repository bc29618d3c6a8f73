import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The searchable catalogue of further things to ask the assistant about: a search box that has the
// keyboard as soon as the sheet shows, then one row per matching entry (or "No results"). Choosing
// a row closes the sheet and sends "Tell me about " and the entry's name through the app model.
// Made anew each time it opens, so the search starts empty.
Item {
    id: sheet
    property string label
    property var items: []
    property AppModel model: null
    readonly property alias exploreState: explore
    signal dismiss()

    implicitWidth: 520
    implicitHeight: 600
    width: 520

    TradeExploreState {
        id: explore
        items: sheet.items
        query: search.text
        model: sheet.model
    }

    SheetPaper { anchors.fill: parent }

    Column {
        anchors.fill: parent
        Item {
            width: parent.width
            height: 38 + 32
            Rectangle {
                id: box
                x: 16
                y: 16
                width: parent.width - 32 - 10 - close.width
                height: 38
                radius: 10
                color: Theme.hover
                Icon {
                    id: glass
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 13
                    color: Theme.faint
                }
                TextField {
                    id: search
                    objectName: "exploreSearch"
                    x: glass.x + glass.width + 8
                    width: box.width - x - 12
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 0
                    background: null
                    placeholderText: "Search " + sheet.label
                    placeholderTextColor: Theme.faint
                    color: Theme.text
                    font.pointSize: Theme.pt(14)
                    inputMethodHints: Qt.ImhNoPredictiveText
                    selectByMouse: true
                    focus: true
                    Component.onCompleted: forceActiveFocus()
                }
            }
            TradeSheetClose {
                id: close
                objectName: "exploreClose"
                x: parent.width - 16 - width
                anchors.verticalCenter: box.verticalCenter
                onClicked: sheet.dismiss()
            }
        }
        Hairline {}
        ThinScrollView {
            width: parent.width
            height: parent.height - 38 - 32 - 1
            Column {
                x: 18
                y: 6
                width: parent.width - 36
                Repeater {
                    model: explore.rows
                    delegate: TradeExploreRow {
                        required property int index
                        required property string itemId
                        objectName: "exploreRow:" + itemId
                        width: parent ? parent.width : 0
                        onClicked: {
                            sheet.dismiss()
                            explore.choose(index)
                        }
                    }
                }
                Text {
                    objectName: "exploreNoResults"
                    visible: explore.empty
                    width: parent.width
                    topPadding: 32
                    bottomPadding: 32
                    horizontalAlignment: Text.AlignHCenter
                    text: "No results"
                    font.pointSize: Theme.pt(13)
                    color: Theme.muted
                }
                Item { width: 1; height: 6 }
            }
        }
    }
}
