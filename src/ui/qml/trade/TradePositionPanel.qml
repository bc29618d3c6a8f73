import QtQuick
import Brisel

// The terminal's panel about the market's own position and orders: a header, the result of a close
// made here, the position's card, the other open orders and the last sentence a close or cancel
// left. The owner hides it when there is nothing to show; closes and cancels go back as intents.
Column {
    id: panel
    property string header: ""
    property var position: ({})
    property var orders: []
    property var closeOptions: []
    property var closing: null
    property var cancelling: []
    property string error: ""
    // {id, title, note} of a result shown here, {} for none.
    property var done: ({})
    property bool reduceMotion: false
    signal closeAsked(real fraction)
    signal cancelAsked(var oid)
    signal finished(string id)

    readonly property bool hasPosition: position.coin !== undefined
    spacing: 10

    Text {
        objectName: "positionHeader"
        text: panel.header
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }
    Loader {
        objectName: "positionResult"
        width: panel.width
        visible: active
        active: panel.done.id !== undefined
        sourceComponent: PerpDoneView {
            done: panel.done
            reduceMotion: panel.reduceMotion
            onFinish: (id) => panel.finished(id)
            NumberAnimation on opacity { from: 0; to: 1; duration: Motion.duration(0.3) }
            NumberAnimation on scale { from: 0.97; to: 1; duration: Motion.duration(0.3); easing.type: Motion.easing(1.0) }
        }
    }
    PerpPositionCard {
        objectName: "positionCard"
        visible: panel.hasPosition
        width: panel.width
        position: panel.position
        closeOptions: panel.closeOptions
        closing: panel.closing
        cancelling: panel.cancelling
        onCloseAsked: (fraction) => panel.closeAsked(fraction)
        onCancelAsked: (oid) => panel.cancelAsked(oid)
    }
    Column {
        objectName: "otherOrders"
        visible: panel.orders.length > 0
        width: panel.width
        spacing: 0
        Text {
            objectName: "openOrdersTitle"
            visible: panel.hasPosition
            topPadding: 4
            text: "Open orders"
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.hint
        }
        Repeater {
            model: panel.orders
            delegate: Column {
                required property var modelData
                required property int index
                width: panel.width
                Rectangle { visible: index > 0; width: parent.width; height: 1; color: Theme.border }
                PerpOrderRow {
                    objectName: "orderRow:" + modelData.oid
                    width: parent.width
                    order: modelData
                    showLogo: false
                    cancelling: panel.cancelling.indexOf(modelData.oid) >= 0
                    onCancelAsked: panel.cancelAsked(modelData.oid)
                }
            }
        }
    }
    Text {
        objectName: "positionError"
        visible: opacity > 0
        opacity: panel.error.length > 0 ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.duration(0.2) } }
        width: panel.width
        text: panel.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
}
