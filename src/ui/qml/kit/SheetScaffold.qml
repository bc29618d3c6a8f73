import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brisel

// The frame of a modal sheet: a title row with a close button, the caller's body in a thin scroll
// view, and an optional footer row under a hairline, all on the sheet paper.
//
//   SheetScaffold {
//       title: "New project"; width: 420
//       onDismiss: popup.close()
//       Text { text: "Body" }                                   // the body (default property)
//       foot: [Item { Layout.fillWidth: true }, AccentButton { text: "Create" }]
//   }
//
// The caller fixes the width. The height stays between 200 and 640 points (460 when the presenter
// leaves it to the sheet), whatever the body holds. `dismiss` is raised by the close button and by
// Escape; whoever presents the sheet closes it.
FocusScope {
    id: scaffold
    property string title
    // Kept for the presenter; the scaffold's own layout does not read them.
    property var detents: []
    default property alias content: body.data
    // The footer row's items, laid out left to right 10 points apart (a leading
    // `Item { Layout.fillWidth: true }` pushes the rest to the trailing edge). No items, no row.
    property alias foot: footRow.data
    readonly property bool hasFoot: footRow.children.length > 0
    readonly property real minimumHeight: 200
    readonly property real maximumHeight: 640
    property alias scrollView: scroll

    signal dismiss()

    implicitHeight: 460
    focus: true
    Keys.onEscapePressed: scaffold.dismiss()

    SheetPaper {
        id: paper
        objectName: "sheetPaper"
        width: scaffold.width
        height: Math.max(scaffold.minimumHeight, Math.min(scaffold.maximumHeight, scaffold.height))
        anchors.verticalCenter: parent.verticalCenter

        Item {
            id: titleRow
            objectName: "sheetTitleRow"
            width: parent.width
            height: 20 + Math.max(titleText.implicitHeight, closeButton.height) + 14
            Text {
                id: titleText
                objectName: "sheetTitle"
                x: 22
                anchors.verticalCenter: closeButton.verticalCenter
                width: closeButton.x - 8 - x
                text: scaffold.title
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.text
                maximumLineCount: 1
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            AbstractButton {
                id: closeButton
                objectName: "sheetClose"
                x: parent.width - 22 - width
                y: 20
                width: 28
                height: 28
                focusPolicy: Qt.TabFocus
                FocusRing {}
                Accessible.name: "Close"
                Tip { visible: parent.hovered; delay: 600; text: "Close" }
                background: Rectangle { radius: 14; color: Theme.hover }
                contentItem: Icon {
                    name: "xmark"
                    size: 11
                    font.weight: Font.DemiBold
                    color: Theme.muted
                }
                onClicked: scaffold.dismiss()
            }
        }

        ThinScrollView {
            id: scroll
            objectName: "sheetBody"
            y: titleRow.height
            width: parent.width
            height: parent.height - y - (scaffold.hasFoot ? footer.height : 0)
            // Short content stays put; only content taller than the view scrolls and bounces.
            flickable.boundsBehavior: flickable.contentHeight > flickable.height ? Flickable.DragOverBounds : Flickable.StopAtBounds
            flickable.interactive: flickable.contentHeight > flickable.height

            Item {
                width: scroll.width
                implicitHeight: body.implicitHeight + 18
                Column {
                    id: body
                    x: 22
                    width: parent.width - 44
                    spacing: 14
                }
            }
        }

        Item {
            id: footer
            objectName: "sheetFooter"
            visible: scaffold.hasFoot
            width: parent.width
            height: footRow.implicitHeight + 28
            anchors.bottom: parent.bottom
            RowLayout {
                id: footRow
                x: 22
                y: 14
                width: parent.width - 44
                spacing: 10
            }
            Hairline {
                objectName: "sheetFooterLine"
                width: parent.width
            }
        }
    }
}
