import QtQuick
import Brisel

// The standard title of a payments sheet's header: 18 semibold, two lines at most (the second ends
// with an ellipsis when the title needs more).
Text {
    objectName: "paySheetTitle"
    textFormat: Text.PlainText
    font.pointSize: Theme.pt(18)
    font.weight: Font.DemiBold
    color: Theme.text
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
}
