import QtQuick
import QtQuick.Shapes
import Brisel

// A confirmed result in place: a green ring draws itself around a check mark beside the title and
// the note (when there is one), with the coin chime. After its time (PerpDoneSequence) the row asks
// its owner to remove it with finish(id); it asks too when it goes away.
Rectangle {
    id: row
    // {id, title, note}
    property var done: ({})
    property bool reduceMotion: false
    // How much of the ring is drawn.
    property real ringShown: sequence.ring ? 1 : 0
    signal finish(string id)

    implicitHeight: Math.max(32, texts.implicitHeight) + 20
    radius: 12
    color: TradeColor.greenSoft
    border.width: 1
    border.color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.18)
    Accessible.role: Accessible.StaticText
    Accessible.name: row.done.note ? row.done.title + ", " + row.done.note : (row.done.title || "")

    PerpDoneSequence {
        id: sequence
        doneId: row.done.id || ""
        reduceMotion: row.reduceMotion
        onChime: CoinSound.play()
        onFinished: row.finish(doneId)
    }
    Component.onDestruction: sequence.stop()
    Behavior on ringShown {
        enabled: sequence.ring && !row.reduceMotion
        NumberAnimation { duration: Motion.duration(0.45); easing.type: Motion.easing(1.0) }
    }

    Item {
        id: badge
        objectName: "doneBadge"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.18)
                strokeWidth: 3
                fillColor: "transparent"
                PathAngleArc { centerX: 16; centerY: 16; radiusX: 14.5; radiusY: 14.5; startAngle: 0; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: Theme.green
                strokeWidth: 3
                capStyle: ShapePath.RoundCap
                fillColor: "transparent"
                PathAngleArc { centerX: 16; centerY: 16; radiusX: 14.5; radiusY: 14.5; startAngle: -90; sweepAngle: 360 * row.ringShown }
            }
        }
        Icon {
            objectName: "doneCheck"
            anchors.centerIn: parent
            name: "checkmark"
            size: 14
            color: Theme.green
            opacity: sequence.check ? 1 : 0
            scale: sequence.check ? 1 : 0.3
            Behavior on opacity { enabled: !row.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.7) } }
            Behavior on scale { enabled: !row.reduceMotion; NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.7); easing.overshoot: Motion.overshoot(0.7) } }
        }
    }
    Column {
        id: texts
        x: badge.x + badge.width + 12
        width: row.width - x - 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "doneTitle"
            width: parent.width
            text: row.done.title || ""
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(14)
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "doneNote"
            visible: text.length > 0
            width: parent.width
            text: row.done.note || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
    }
}
