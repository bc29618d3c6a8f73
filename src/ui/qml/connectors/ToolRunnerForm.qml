import QtQuick
import Brisel

// The tool runner's view: the tool's name and description, one text field per parameter (its name,
// "(optional)" when not required, and its type word), Run, and the reply or failure below.
Column {
    id: form
    property string name
    property string description
    property bool hasDescription: false
    // {name, label, type, placeholder, required}.
    property var params: []
    property bool busy: false
    property bool canRun: false
    property bool hasOutput: false
    property string output
    property bool failed: false
    signal edited(string name, string text)
    signal runAsked()
    spacing: 12

    Text {
        objectName: "runnerName"
        width: form.width
        text: form.name
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        font.pointSize: Theme.pt(15)
        font.weight: Font.DemiBold
        font.family: "monospace"
        color: Theme.text
    }
    Text {
        objectName: "runnerDescription"
        visible: form.hasDescription
        width: form.width
        text: form.description
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(13)
        color: Theme.muted
    }
    Repeater {
        model: form.params
        FormField {
            required property var modelData
            objectName: "param_" + modelData.name
            width: form.width
            label: modelData.label
            trailing: modelData.type
            PlainField {
                objectName: "paramField"
                placeholder: modelData.placeholder
                onEdited: (text) => form.edited(modelData.name, text)
            }
        }
    }
    BusyButton {
        objectName: "runButton"
        width: form.width
        text: "Run"
        busyText: "Running"
        busy: form.busy
        enabled: form.canRun
        onClicked: form.runAsked()
    }
    ToolOutput {
        objectName: "outputBox"
        visible: form.hasOutput
        width: form.width
        text: form.output
        failed: form.failed
    }
}
