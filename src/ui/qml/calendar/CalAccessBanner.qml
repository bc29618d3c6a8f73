import QtQuick
import Brisel

// The calendar access banner: nothing with full access; otherwise why the desktop calendar isn't
// read, with "Allow access" (ask) or "Open Settings" (ask again), or, without the desktop's
// calendar service, what is missing (no button). The button sits beside the text when at least 230
// points of text fit beside it, else under it.
Rectangle {
    id: banner
    property int access: 0
    property bool serviceMissing: false
    signal allow()
    signal settings()

    readonly property string title: CalTexts.bannerTitle(access, serviceMissing)
    readonly property string action: CalTexts.bannerAction(access, serviceMissing)
    readonly property bool beside: action === "" || width - 28 - button.implicitWidth - 22 >= 230

    visible: title.length > 0
    implicitHeight: visible ? (beside ? Math.max(texts.implicitHeight, button.implicitHeight) : texts.implicitHeight + 12 + button.implicitHeight) + 28 : 0
    height: implicitHeight
    radius: 12
    color: Theme.subtle
    border.width: 1
    border.color: Theme.border

    Row {
        id: texts
        x: 14
        y: banner.beside ? (banner.height - implicitHeight) / 2 : 14
        width: banner.action === "" ? banner.width - 28 : banner.beside ? banner.width - 28 - button.implicitWidth - 22 : banner.width - 28
        spacing: 12
        Icon { name: "calendar"; size: 18; color: Theme.muted }
        Column {
            width: texts.width - 30
            spacing: 2
            Text { objectName: "bannerTitle"; width: parent.width; text: banner.title; font.pointSize: Theme.pt(14); font.weight: Font.Medium; color: Theme.text; wrapMode: Text.Wrap }
            Text { objectName: "bannerText"; width: parent.width; text: CalTexts.bannerText(banner.access, banner.serviceMissing); font.pointSize: Theme.pt(12.5); color: Theme.muted; wrapMode: Text.Wrap }
        }
    }
    Loader {
        id: button
        x: banner.beside ? banner.width - 14 - width : 44
        y: banner.beside ? (banner.height - height) / 2 : texts.y + texts.implicitHeight + 12
        active: banner.action !== ""
        sourceComponent: banner.action === "allow" ? allowButton : settingsButton
    }
    Component {
        id: allowButton
        BlackButton { objectName: "allowButton"; text: CalTexts.bannerButton(banner.access); onClicked: banner.allow() }
    }
    Component {
        id: settingsButton
        OutlineButton { objectName: "settingsButton"; text: CalTexts.bannerButton(banner.access); onClicked: banner.settings() }
    }
}
