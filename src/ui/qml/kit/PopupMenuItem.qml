import QtQuick
import QtQuick.Controls.Basic
import Brisel

// A row of a PopupMenu: an optional symbol, the title with an optional second line, and on the
// trailing side the shortcut (its action's, or `hint`), a check mark or a submenu's chevron. A title
// with a line break shows its second line as the detail (a submenu's title can carry one).
MenuItem {
    id: item
    property string symbol
    property string detail
    property string hint: action ? Ui.shortcutText(action.shortcut) : ""
    property bool destructive: false
    // Draws the check mark; a row that marks the owner's choice binds it instead of being checkable.
    property bool marked: checkable && checked
    readonly property int lineBreak: text.indexOf("\n")
    readonly property string title: lineBreak < 0 ? text : text.slice(0, lineBreak)
    readonly property string secondLine: detail.length > 0 ? detail : lineBreak < 0 ? "" : text.slice(lineBreak + 1)
    readonly property color ink: !enabled ? Theme.faint : destructive ? Theme.red : Theme.text

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    // As wide as the title and the trailing part need; a second line wraps in whatever width that is.
    implicitWidth: Math.max(200, leftPadding + rightPadding + (item.symbol.length > 0 ? 25 : 0) + titleMetrics.advanceWidth
                                 + 9 + trailing.width)
    implicitHeight: Math.max(30, label.implicitHeight + topPadding + bottomPadding)
    TextMetrics { id: titleMetrics; font.pixelSize: 13; text: item.title }
    // The Basic style's own check box and arrow stay out: this row draws its own.
    indicator: Item {}
    arrow: Item {}
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            width: parent.width
            spacing: 9
            Icon {
                visible: item.symbol.length > 0
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                name: item.symbol.length > 0 ? item.symbol : "checkmark"
                size: 14
                color: item.ink
            }
            Column {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - x - trailing.width - row.spacing
                Text { width: parent.width; text: item.title; font.pixelSize: 13; color: item.ink; elide: Text.ElideRight }
                // A second line wraps within the menu's width rather than run past its edge.
                Text {
                    visible: item.secondLine.length > 0
                    width: parent.width
                    text: item.secondLine
                    font.pointSize: Theme.pt(11.5)
                    color: Theme.muted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            Item {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(shortcut.visible ? shortcut.implicitWidth + 16 : 0, mark.visible ? 20 : 0)
                height: Math.max(shortcut.implicitHeight, 14)
                Text {
                    id: shortcut
                    objectName: "shortcutHint"
                    visible: item.hint.length > 0 && !item.subMenu
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.hint
                    font.pixelSize: 12
                    color: Theme.hint
                }
                Icon {
                    id: mark
                    visible: item.subMenu !== null || item.marked
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: item.subMenu ? "chevron.right" : "checkmark"
                    size: 12
                    color: Theme.muted
                }
            }
        }
    }
    background: HoverBackground {
        implicitHeight: 30
        radius: 9
        pressed: item.enabled && (item.down || item.highlighted)
    }
}
