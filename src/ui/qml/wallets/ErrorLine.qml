import QtQuick
import Brisel

// The red sentence of a sheet's step, shown only while there is one.
Text {
    objectName: "errorLine"
    width: parent ? parent.width : implicitWidth
    visible: text.length > 0
    textFormat: Text.PlainText
    font.pointSize: Theme.pt(12.5)
    color: Theme.red
    wrapMode: Text.Wrap
}
