import QtQuick
import Brisel

// The VESK Intents swaps in progress, under "Swaps in progress": each row a spinner, its title and
// status, and a chevron. A tap opens the swap's status sheet; the context menu hides the row, or
// removes a finished swap. Nothing at all shows while no swap is in progress.
Column {
    id: list
    property AppRoot app: null
    readonly property var rows: app ? app.intents.activeList : null
    readonly property int count: rows ? rows.count : 0
    visible: count > 0
    width: parent ? parent.width : 420
    height: visible ? implicitHeight : 0
    spacing: 8

    SectionLabel { text: "Swaps in progress"; width: list.width }
    Column {
        width: list.width
        Repeater {
            model: list.rows
            delegate: RowButtonStyle {
                id: row
                required property string depositAddress
                required property string title
                required property string statusText
                required property bool finished
                objectName: "activeSwap-" + depositAddress
                width: list.width
                Accessible.name: title
                onClicked: list.app.intents.open(depositAddress)
                // Each row on screen is followed, swaps restored from the ledger included.
                Component.onCompleted: list.app.intents.track(depositAddress)
                contentItem: Item {
                    implicitHeight: Math.max(texts.implicitHeight, 16) + 20
                    Spinner { id: spin; anchors.verticalCenter: parent.verticalCenter; width: 13; height: 13 }
                    Column {
                        id: texts
                        x: spin.width + 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - 10 - chevron.width
                        spacing: 2
                        Text {
                            objectName: "activeSwapTitle"
                            width: parent.width
                            text: row.title
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(13.5)
                            font.weight: Font.Medium
                            color: Theme.text
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "activeSwapStatus"
                            width: parent.width
                            text: row.statusText
                            textFormat: Text.PlainText
                            font.pointSize: Theme.pt(12.5)
                            color: Theme.muted
                            wrapMode: Text.Wrap
                        }
                    }
                    Icon {
                        id: chevron
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        size: 11
                        font.weight: Font.DemiBold
                        color: Theme.faint
                    }
                }
                contextMenu: swapMenu
                PopupMenu {
                    id: swapMenu
                    objectName: "activeSwapMenu"
                    PopupMenuItem {
                        objectName: "menuRemoveSwap"
                        visible: row.finished
                        height: visible ? implicitHeight : 0
                        text: "Remove from list"
                        symbol: "trash"
                        destructive: true
                        onTriggered: list.app.intents.remove(row.depositAddress)
                    }
                    PopupMenuItem {
                        objectName: "menuHideSwap"
                        text: "Hide from list"
                        symbol: "eye.slash"
                        onTriggered: list.app.intents.hide(row.depositAddress)
                    }
                }
            }
        }
    }
}
