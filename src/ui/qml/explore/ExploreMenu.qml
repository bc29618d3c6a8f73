import QtQuick
import Brisel

// A dapp's context menu: open it in Brisel or in the desktop's browser (only with a site), ask the
// assistant about it, copy its name. No separators.
PopupMenu {
    id: menu
    property var dapp: ({})
    property string outsideText
    signal openInside()
    signal openOutside()
    signal ask()
    signal copy()

    readonly property bool hasSite: (dapp.url || "").length > 0

    PopupMenuItem { objectName: "menuOpen"; visible: menu.hasSite; height: visible ? implicitHeight : 0; text: qsTr("Open in Brisel"); symbol: "globe"; onTriggered: menu.openInside() }
    PopupMenuItem { objectName: "menuOutside"; visible: menu.hasSite; height: visible ? implicitHeight : 0; text: menu.outsideText; symbol: "safari"; onTriggered: menu.openOutside() }
    PopupMenuItem { objectName: "menuAsk"; text: qsTr("Ask Brisel about ") + (menu.dapp.name || ""); symbol: "sparkles"; onTriggered: menu.ask() }
    PopupMenuItem { objectName: "menuCopy"; text: qsTr("Copy name"); symbol: "doc.on.doc"; onTriggered: menu.copy() }
}
