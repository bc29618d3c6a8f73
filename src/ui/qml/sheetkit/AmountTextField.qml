import QtQuick
import QtQuick.Controls.Basic
import Brisel

// The amount input of every money sheet, in the box look. Each edit is shown in its plain form when
// it reads as an amount in the user's locale (grouping commas of a point-decimal locale stay as
// typed), and raises `edited` with that text for the owner to keep; text that does not read stays
// as typed and is drawn red. The owner passes its amount back through `text`.
//
//   AmountTextField { text: state.amount; onEdited: (text) => state.amount = text }
FieldBox {
    id: field
    property string text
    readonly property alias input: input
    signal edited(string text)
    focused: input.activeFocus
    width: parent ? parent.width : implicitWidth
    onTextChanged: if (input.text !== text) input.text = text
    Component.onCompleted: input.text = text
    TextField {
        id: input
        objectName: "amountInput"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        padding: 0
        background: null
        placeholderText: "0"
        placeholderTextColor: Theme.faint
        color: AmountRules.refused(text) ? Theme.red : Theme.text
        font.pointSize: Theme.pt(14)
        font.family: "monospace"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        selectByMouse: true
        onTextEdited: { field.edited(AmountRules.shown(text)); if (text !== field.text) text = field.text }
    }
}
