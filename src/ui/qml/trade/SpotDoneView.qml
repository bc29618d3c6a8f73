import QtQuick
import QtQuick.Shapes
import Brisel

// The result of one finished spot buy or sell: with the coin sound, a green ring closes around a
// check mark and the received amount counts up from zero (SpotDoneSequence), the detail below.
Rectangle {
    id: view
    // {id, got, gotSymbol, sell, detail}
    property var done: ({})
    property bool reduceMotion: false
    property real ringShown: sequence.ring ? 1 : 0

    implicitHeight: column.implicitHeight + 48
    radius: 12
    color: Theme.subtle
    Accessible.role: Accessible.StaticText
    Accessible.name: sequence.label

    SpotDoneSequence {
        id: sequence
        got: view.done.got || 0
        gotSymbol: view.done.gotSymbol || ""
        sell: view.done.sell === true
        reduceMotion: view.reduceMotion
        doneId: view.done.id || ""
        onChime: CoinSound.play()
    }
    Component.onDestruction: sequence.stop()
    Behavior on ringShown {
        enabled: sequence.ring && !view.reduceMotion
        NumberAnimation { duration: Motion.duration(0.45); easing.type: Motion.easing(1.0) }
    }

    Column {
        id: column
        y: 24
        width: view.width
        spacing: 12
        Item {
            objectName: "doneBadge"
            width: view.width
            height: 100
            Rectangle {
                anchors.centerIn: parent
                width: 96
                height: 96
                radius: 48
                color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.10)
                scale: sequence.check ? 1 : 0.6
                opacity: sequence.check ? 1 : 0
                Behavior on scale { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.7); easing.overshoot: Motion.overshoot(0.7) } }
                Behavior on opacity { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.5) } }
            }
            Shape {
                anchors.centerIn: parent
                width: 72
                height: 72
                ShapePath {
                    strokeColor: Theme.green
                    strokeWidth: 4
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.MiterJoin
                    miterLimit: 10
                    fillColor: "transparent"
                    PathAngleArc { centerX: 36; centerY: 36; radiusX: 34; radiusY: 34; startAngle: -90; sweepAngle: 360 * view.ringShown }
                }
            }
            Icon {
                objectName: "doneCheck"
                anchors.centerIn: parent
                name: "checkmark"
                size: 30
                color: Theme.green
                scale: sequence.check ? 1 : 0.2
                opacity: sequence.check ? 1 : 0
                Behavior on scale { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.7); easing.overshoot: Motion.overshoot(0.7) } }
                Behavior on opacity { enabled: !view.reduceMotion; NumberAnimation { duration: Motion.duration(0.5) } }
            }
        }
        Text {
            objectName: "doneAmount"
            width: view.width - 24
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: sequence.amountText
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(26)
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: Theme.pt(26 * 0.6)
            maximumLineCount: 1
            color: Theme.text
        }
        Text {
            objectName: "doneDetail"
            width: view.width - 24
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: view.done.detail || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
    }
}
