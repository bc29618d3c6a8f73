import QtQuick
import QtQuick.Templates as T
import Brisel

// The small editable number beside a ticket slider: the value for reading ("$1,250", "5x") at rest,
// the bare number while focused, and on Return or when focus leaves the typed text parsed, snapped
// to `step`, held in `from`…`to` and handed back through valueCommitted; a text that does not read
// puts the current value back. A change of `value` from outside replaces the text only while the
// field is not focused.
Rectangle {
    id: box
    property string prefix
    property string suffix
    property real value: 0
    property real from: 0
    property real to: 1
    property real step: 1
    readonly property alias editing: field.activeFocus
    readonly property string shownText: TypedValueRules.shown(value, step)
    signal valueCommitted(real value)

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 4
    radius: 6
    color: field.activeFocus ? Theme.bg : Qt.rgba(Theme.hover.r, Theme.hover.g, Theme.hover.b, 0.6)
    border.width: field.activeFocus ? 1 : 0
    border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.3)
    Accessible.name: prefix + shownText + suffix + ". Editable."
    Accessible.role: Accessible.EditableText

    onShownTextChanged: if (!field.activeFocus) field.text = shownText
    Component.onCompleted: field.text = shownText

    function commit() {
        const v = TypedValueRules.committed(field.text, value, step, from, to)
        if (v !== value) valueCommitted(v)
        field.text = TypedValueRules.shown(v, step)
    }

    Row {
        id: row
        x: 6
        y: 2
        spacing: 1
        Text {
            visible: box.prefix.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: box.prefix
            font: field.font
            color: Theme.text
        }
        T.TextField {
            id: field
            objectName: "typedField"
            width: TypedValueRules.fieldWidth(text)
            implicitHeight: contentHeight
            padding: 0
            horizontalAlignment: TextInput.AlignRight
            font.pointSize: Theme.pt(12.5)
            font.weight: Font.DemiBold
            color: Theme.text
            selectByMouse: true
            onActiveFocusChanged: {
                if (activeFocus) text = TypedValueRules.plain(box.value, box.step)
                else box.commit()
            }
            onAccepted: box.commit()
        }
        Text {
            visible: box.suffix.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: box.suffix
            font: field.font
            color: Theme.text
        }
    }
    TapHandler { onTapped: field.forceActiveFocus() }
    HoverHandler { id: hover }
    Tip { visible: hover.hovered && !field.activeFocus; text: "Type a value" }
}
