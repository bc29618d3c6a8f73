import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A labelled ticket value: the title and the typed value field over a slider of the same range and
// step. Over more than 24 steps the slider is continuous and what it writes is snapped to the step
// and held in range; otherwise it moves by steps. Changes go out through valueChosen.
Column {
    id: row
    property string title
    property string prefix
    property string suffix
    property real value: 0
    property real from: 0
    property real to: 1
    property real step: 1
    property bool continuous: false
    signal valueChosen(real value)

    spacing: 4
    Item {
        width: row.width
        height: typed.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font.pointSize: Theme.pt(12.5)
            color: Theme.muted
        }
        TradeTypedValue {
            id: typed
            objectName: "typedValue"
            anchors.right: parent.right
            prefix: row.prefix
            suffix: row.suffix
            value: row.value
            from: row.from
            to: row.to
            step: row.step
            onValueCommitted: (v) => row.valueChosen(v)
        }
    }
    Slider {
        id: slider
        objectName: "slider"
        width: row.width
        from: row.from
        to: row.to
        value: row.value
        stepSize: row.continuous ? 0 : row.step
        snapMode: row.continuous ? Slider.NoSnap : Slider.SnapAlways
        onMoved: row.valueChosen(TypedValueRules.snap(value, row.step, row.from, row.to))
    }
}
