import QtQuick
import QtQuick.Shapes
import Brisel

// What the receive stage shows once a deposit landed: the coin chime, a green ring drawing itself,
// a check mark springing in, the amount counting up in ten steps, then "It's in your wallet." and
// the one button (Return presses it once it shows).
Column {
    id: view
    property real amount: 0
    // The count's text for `shown` ("+2.5 USDC"), given by the sheet.
    property string amountText
    property string line
    property string primary: "Done"
    property bool reduceMotion: Holo.reduceMotion
    // The animation's state.
    property real ring: 0
    property bool check: false
    property real shown: 0
    property bool details: false
    // How often the chime played (once per appearance).
    property int chimes: 0
    signal action()

    spacing: 14
    topPadding: 8
    bottomPadding: 8

    Component.onCompleted: arrival.start()
    SequentialAnimation {
        id: arrival
        ScriptAction { script: { CoinSound.play(); view.chimes += 1 } }
        NumberAnimation { target: view; property: "ring"; to: 1; duration: view.reduceMotion ? 0 : 450; easing.type: Easing.OutCubic }
        PauseAnimation { duration: view.reduceMotion ? 0 : 300 }
        PropertyAction { target: view; property: "check"; value: true }
        SequentialAnimation {
            loops: 10
            PauseAnimation { duration: view.reduceMotion ? 0 : 45 }
            ScriptAction { script: view.shown = Math.min(view.amount, view.shown + view.amount / 10) }
        }
        ScriptAction { script: view.shown = view.amount }
        PropertyAction { target: view; property: "details"; value: true }
    }

    Item {
        objectName: "arrivedBadge"
        width: view.width
        height: 116
        Rectangle {
            anchors.centerIn: parent
            width: 112
            height: 112
            radius: 56
            color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.10)
            scale: view.check ? 1 : 0.6
            opacity: view.check ? 1 : 0
            Behavior on scale { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.35); easing.type: Motion.easing(0.55); easing.overshoot: Motion.overshoot(0.55) } }
            Behavior on opacity { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.35) } }
        }
        Shape {
            anchors.centerIn: parent
            width: 84
            height: 84
            ShapePath {
                strokeColor: Theme.green
                strokeWidth: 4
                capStyle: ShapePath.RoundCap
                fillColor: "transparent"
                PathAngleArc { centerX: 42; centerY: 42; radiusX: 40; radiusY: 40; startAngle: -90; sweepAngle: 360 * view.ring }
            }
        }
        Icon {
            objectName: "arrivedCheck"
            anchors.centerIn: parent
            name: "checkmark"
            size: 34
            font.weight: Font.Bold
            color: Theme.green
            scale: view.check ? 1 : 0.2
            opacity: view.check ? 1 : 0
            Behavior on scale { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.35); easing.type: Motion.easing(0.55); easing.overshoot: Motion.overshoot(0.55) } }
            Behavior on opacity { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.35) } }
        }
    }
    Column {
        width: view.width
        spacing: 4
        opacity: view.details || view.shown > 0 ? 1 : 0
        Text {
            objectName: "arrivedAmount"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.amountText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(30)
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "arrivedLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.line
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13.5)
            color: Theme.muted
        }
    }
    Text {
        visible: view.details
        width: view.width
        horizontalAlignment: Text.AlignHCenter
        text: "It's in your wallet."
        textFormat: Text.PlainText
        font.pointSize: Theme.pt(13.5)
        color: Theme.muted
    }
    WideButton {
        id: button
        objectName: "arrivedButton"
        visible: view.details
        width: view.width
        kind: "black"
        text: view.primary
        onClicked: view.action()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: view.details && view.visible && !FocusFence.covered
        onActivated: view.action()
    }
}
