import QtQuick
import Brisel

// The add-server sheet's form: the address, the optional token, the note and the failure in red.
Column {
    id: form
    property string url
    property string token
    property string error
    signal urlEdited(string text)
    signal tokenEdited(string text)
    spacing: 14

    FormField {
        width: form.width
        label: "Server URL"
        PlainField {
            objectName: "urlField"
            placeholder: "https://tools.example.com/mcp"
            mono: true
            text: form.url
            onEdited: (text) => form.urlEdited(text)
        }
    }
    FormField {
        width: form.width
        label: "Access token"
        trailing: "Optional"
        PlainField {
            objectName: "tokenField"
            placeholder: "Only if the server asks for one"
            mono: true
            secret: true
            text: form.token
            onEdited: (text) => form.tokenEdited(text)
        }
    }
    NoteBox {
        width: form.width
        symbol: "info.circle"
        tint: Theme.muted
        text: "Remote servers only (an https address). Brisel lists the server's tools and you run them yourself. Coming soon: Brisel using them in chat."
    }
    Text {
        objectName: "addError"
        width: form.width
        visible: form.error.length > 0
        text: form.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.red
    }
}
