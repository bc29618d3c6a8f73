import QtQuick
import QtQuick.Layouts
import Brisel

// The frame of every money sheet: a head with the title (two lines at most), an optional subtitle,
// Back while `back` is enabled (Escape too) and Close; a body that grows with its content up to 580
// points and scrolls beyond it; an optional foot row of action buttons, under a rule that shows
// only while the body scrolls. It sits on the sheet paper, carries its own toast host, and counts
// itself in the toast center's open sheets while it is on screen.
//
//   SheetChrome {
//       title: "Send"; width: 460; app: page.app
//       hasBack: step > 0; onBack: step = 0
//       onDismiss: popup.close()
//       Text { text: "Body" }                                   // the body (default property)
//       foot: [WideButton { text: "Review"; Layout.fillWidth: true }]
//   }
FocusScope {
    id: chrome
    property string title
    property string subtitle
    property bool hasBack: false
    // The app, whose toast center counts this sheet among the open ones while it shows.
    property AppRoot app: null
    default property alias content: body.data
    property alias foot: footRow.data
    // A sheet whose foot is only sometimes there turns it off here.
    property bool footShown: true
    readonly property bool hasFoot: footShown && footRow.children.length > 0
    // The body block's last measured height (the content with its paddings); 320 until measured.
    readonly property real contentHeight: measured ? block.implicitHeight : 320
    readonly property bool fitsScreen: Ui.sheetFits(contentHeight)
    property bool measured: false
    readonly property real footBottom: 20

    signal back()
    signal dismiss()

    implicitWidth: 460
    implicitHeight: head.height + scroll.height + (hasFoot ? foot.height : 0)
    focus: true
    // Escape steps back where there is a step to go back to, and closes the sheet otherwise.
    Keys.onEscapePressed: { if (chrome.hasBack) chrome.back(); else chrome.dismiss() }

    Component.onCompleted: { measured = true; if (app) app.toasts.sheetOpened() }
    Component.onDestruction: if (app) app.toasts.sheetClosed()

    SheetPaper { anchors.fill: parent }

    Item {
        id: head
        objectName: "sheetHead"
        width: parent.width
        height: 16 + Math.max(titles.implicitHeight, 28) + 14
        Behavior on height { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }

        PressStyle {
            id: backButton
            objectName: "sheetBack"
            x: 22
            anchors.verticalCenter: titles.verticalCenter
            visible: opacity > 0
            enabled: chrome.hasBack
            opacity: chrome.hasBack ? 1 : 0
            scale: chrome.hasBack ? (down ? pressedScale : 1) : 0.8
            Accessible.name: "Back"
            Behavior on opacity { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            contentItem: Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: Theme.hover
                Icon { anchors.centerIn: parent; name: "chevron.left"; size: 13; font.weight: Font.DemiBold; color: Theme.text }
            }
            onClicked: chrome.back()
        }
        Column {
            id: titles
            x: chrome.hasBack ? backButton.x + 28 + 10 : 22
            y: 16
            width: closeButton.x - 8 - x
            spacing: 2
            Behavior on x { NumberAnimation { duration: Motion.duration(0.5); easing.type: Motion.easing(0.85) } }
            Text {
                objectName: "sheetTitle"
                width: parent.width
                text: chrome.title
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(17)
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                objectName: "sheetSubtitle"
                visible: chrome.subtitle.length > 0
                width: parent.width
                text: chrome.subtitle
                textFormat: Text.PlainText
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        PressStyle {
            id: closeButton
            objectName: "sheetClose"
            x: parent.width - 22 - 28
            anchors.verticalCenter: titles.verticalCenter
            Accessible.name: "Close"
            contentItem: Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: Theme.hover
                Icon { anchors.centerIn: parent; name: "xmark"; size: 12; font.weight: Font.DemiBold; color: Theme.muted }
            }
            onClicked: chrome.dismiss()
        }
    }

    ThinScrollView {
        id: scroll
        objectName: "sheetBody"
        y: head.height
        width: parent.width
        height: Ui.sheetBodyHeight(chrome.contentHeight)
        flickable.boundsBehavior: chrome.fitsScreen ? Flickable.StopAtBounds : Flickable.DragOverBounds
        flickable.interactive: !chrome.fitsScreen
        Item {
            id: block
            width: scroll.width
            implicitHeight: body.implicitHeight + (chrome.hasFoot ? 6 : 24)
            height: implicitHeight
            Column {
                id: body
                x: 22
                width: parent.width - 44
                spacing: 14
            }
        }
    }

    Item {
        id: foot
        objectName: "sheetFoot"
        visible: chrome.hasFoot
        y: scroll.y + scroll.height
        width: parent.width
        height: 12 + footRow.implicitHeight + chrome.footBottom
        RowLayout {
            id: footRow
            x: 22
            y: 12
            width: parent.width - 44
            spacing: 8
        }
        Hairline {
            objectName: "sheetFootRule"
            width: parent.width
            opacity: chrome.fitsScreen ? 0 : 1
        }
    }

    ToastHost {
        app: chrome.app
        place: ToastHost.Sheet
        bottomInset: chrome.hasFoot ? 84 : 22
    }
}
