import QtQuick
import QtQuick.Layouts
import Brisel

// "Add a site": a typed address goes into Your sites ("Add", or Return) or into Your sites and the
// browser ("Add and open"). The status line under the field says what the text is read as.
SheetChrome {
    id: sheet
    objectName: "addSiteForm"
    property string text: ""
    readonly property string address: app ? app.savedSites.typedSite(text) : ""
    readonly property string host: app && address.length > 0 ? app.savedSites.hostOf(address) : ""
    readonly property bool saved: app && address.length > 0 && savedCount >= 0 && app.savedSites.contains(address)
    readonly property int savedCount: app ? app.savedSites.count : 0

    title: "Add a site"
    width: 420
    implicitWidth: 420

    function add(open) {
        if (address.length === 0) return
        const root = app
        const target = address
        root.savedSites.add(target, "")
        sheet.dismiss()
        if (open) root.browser.open(target)
        else root.toasts.show("Added " + root.savedSites.hostOf(target))
    }

    Column {
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            text: "Type a site's address. It shows in Your sites and opens in Brisel's browser."
            wrapMode: Text.Wrap
            font.pointSize: Theme.pt(13)
            color: Theme.muted
        }
        BoxedTextField {
            id: field
            objectName: "siteField"
            placeholder: "https://example.com"
            text: sheet.text
            onTextChanged: sheet.text = text
            Component.onCompleted: input.forceActiveFocus()
            Connections {
                target: field.input
                function onAccepted() { sheet.add(false) }
            }
        }
        Row {
            objectName: "siteStatus"
            spacing: 8
            Icon {
                name: sheet.address.length > 0 ? "checkmark.circle.fill" : "globe"
                size: 12.5
                color: sheet.address.length > 0 ? Theme.green : Theme.faint
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "statusText"
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.address.length > 0 ? sheet.host
                    : sheet.text.length > 0 ? "That isn't a web address yet" : "Enter an address like example.com"
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: sheet.address.length > 0 ? Theme.text : Theme.faint
            }
            Text {
                objectName: "alreadySaved"
                visible: sheet.saved
                anchors.verticalCenter: parent.verticalCenter
                text: "Already in Your sites"
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
            }
        }
    }
    foot: [
        WideButton {
            objectName: "addSiteButton"
            Layout.fillWidth: true
            kind: "plain"
            text: "Add"
            enabled: sheet.address.length > 0
            onClicked: sheet.add(false)
        },
        WideButton {
            objectName: "addAndOpen"
            Layout.fillWidth: true
            kind: "black"
            text: "Add and open"
            enabled: sheet.address.length > 0
            onClicked: sheet.add(true)
        }
    ]
}
