import QtQuick
import Brisel

// Styled reply text: 14.5-point, selectable, its web links opening in the browser.
TextEdit {
    font.pointSize: Theme.pt(14.5)
    color: Theme.text
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    readOnly: true
    selectByMouse: true
    activeFocusOnPress: false
    onLinkActivated: (link) => Qt.openUrlExternally(link)
}
