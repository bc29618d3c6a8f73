import QtQuick
import Brisel

// "Your sites": the header with the "Add site" pill, then a chip per saved site (its logo and name;
// a tap opens it, the context menu removes it), or a line saying how to add one.
Column {
    id: row
    // The saved sites (a list model with url, name, logoKey and logoRemote).
    property var sites: null
    signal add()
    signal open(string url)
    signal remove(string url)

    width: parent ? parent.width : implicitWidth
    spacing: 8
    bottomPadding: 20

    Item {
        width: parent.width
        height: addButton.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Your sites"
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        PayPillButton {
            id: addButton
            objectName: "addSite"
            anchors.right: parent.right
            kind: "outline"
            text: "Add site"
            contentItem: Row {
                spacing: 5
                Icon { name: "plus"; size: 12.5; font.weight: Font.Medium; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add site"
                    font.pointSize: Theme.pt(12.5)
                    font.weight: Font.Medium
                    color: Theme.text
                }
            }
            onClicked: row.add()
        }
    }
    Text {
        objectName: "sitesEmpty"
        visible: !row.sites || row.sites.count === 0
        text: "Add any site to open it here in one tap."
        font.pointSize: Theme.pt(12.5)
        color: Theme.hint
    }
    PayFlow {
        objectName: "siteChips"
        visible: row.sites && row.sites.count > 0
        width: parent.width
        spacing: 6
        lineSpacing: 6
        Repeater {
            model: row.sites
            delegate: Item {
                id: site
                required property string url
                required property string name
                required property string logoKey
                required property string logoRemote
                implicitWidth: chip.implicitWidth
                implicitHeight: chip.implicitHeight
                width: implicitWidth
                height: implicitHeight
                PayChip {
                    id: chip
                    objectName: "siteChip"
                    anchors.fill: parent
                    on: false
                    Accessible.name: "Open " + site.name
                    MarketLogo { key: site.logoKey; name: site.name; size: 16; remote: site.logoRemote; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        // A saved site's own long title is cut short in its chip.
                        width: Math.min(implicitWidth, 220)
                        text: site.name
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pointSize: Theme.pt(12.5)
                        color: chip.hover ? Theme.text : Theme.muted
                    }
                    onClicked: row.open(site.url)
                }
                ContextMenuArea { menu: siteMenu }
                PopupMenu {
                    id: siteMenu
                    objectName: "siteMenu"
                    PopupMenuItem {
                        objectName: "removeSite"
                        text: "Remove"
                        symbol: "trash"
                        destructive: true
                        onTriggered: row.remove(site.url)
                    }
                }
            }
        }
    }
}
