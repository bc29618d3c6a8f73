import QtQuick
import QtQuick.Layouts
import Brisel

// The frame of the payments sheets (and the calendar's item sheet): a header band with the header
// views (a PaySheetTitle from `title`, unless `header` is given) and the close button, which Escape
// presses too; the content column, 14 between its parts, 22 in from both sides; and the foot band of
// the sheet's buttons. It sits on the sheet paper at the width its caller gives and takes the natural
// height of its three parts. While on screen it counts among the app's open sheets and shows their
// toasts.
//
//   PaySheet { title: "New payment"; width: 440; app: page.app; onDismiss: popup.close()
//              PayField { … }                          // the content (default property)
//              foot: [PayWideButton { text: "Save"; Layout.fillWidth: true }] }
FocusScope {
    id: sheet
    property string title
    // The app, whose toast center counts this sheet among the open ones while it shows.
    property AppRoot app: null
    // Header views in place of the title.
    property alias header: headerSlot.data
    default property alias content: body.data
    property alias foot: footRow.data
    readonly property bool hasFoot: footRow.children.length > 0
    signal dismiss()

    implicitWidth: 440
    implicitHeight: column.implicitHeight
    focus: true
    Keys.onEscapePressed: sheet.dismiss()

    Component.onCompleted: if (app) app.toasts.sheetOpened()
    Component.onDestruction: if (app) app.toasts.sheetClosed()

    SheetPaper { anchors.fill: parent }

    Column {
        id: column
        width: parent.width

        Item {
            id: head
            objectName: "paySheetHead"
            width: parent.width
            implicitHeight: headRow.implicitHeight + 16 + 10
            RowLayout {
                id: headRow
                x: 22
                y: 16
                width: parent.width - 22 - 14
                spacing: 12
                Item {
                    Layout.fillWidth: true
                    implicitHeight: headerSlot.children.length > 0 ? headerSlot.childrenRect.height : title.implicitHeight
                    PaySheetTitle {
                        id: title
                        visible: headerSlot.children.length === 0
                        width: parent.width
                        text: sheet.title
                    }
                    Item {
                        id: headerSlot
                        width: parent.width
                        height: parent.height
                    }
                }
                PayIconButton {
                    objectName: "paySheetClose"
                    symbol: "xmark"
                    label: "Close"
                    onClicked: sheet.dismiss()
                }
            }
        }

        Column {
            id: body
            objectName: "paySheetBody"
            x: 22
            width: parent.width - 44
            spacing: 14
        }

        Item {
            objectName: "paySheetFoot"
            width: parent.width
            implicitHeight: (sheet.hasFoot ? footRow.implicitHeight : 0) + 20 + 22
            RowLayout {
                id: footRow
                x: 22
                y: 20
                width: parent.width - 44
                spacing: 10
            }
        }
    }

    ToastHost {
        app: sheet.app
        place: ToastHost.Sheet
        bottomInset: 22
    }
}
